#pragma once

#include <cstdint>
#include <memory>

#include "common/row_claim.h"

namespace incorpora::app {
class TDM;
}

namespace incorpora::incorporation {

// What a run that holds no claim is told.
inline constexpr const char* kEntityBusy =
    "Outra incorporação ou desincorporação desta entidade está em andamento. Aguarde o término "
    "dela e tente novamente.";

// The claim an incorporation or a de-incorporation holds on its entity for its whole length, or
// nothing when another run of that entity, from any process, holds it.
std::unique_ptr<RowClaim> ClaimEntity(app::TDM& dm, std::int64_t empresa);

}  // namespace incorpora::incorporation
