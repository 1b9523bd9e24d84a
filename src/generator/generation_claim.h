#pragma once

#include <memory>
#include <string>

#include "common/row_claim.h"

namespace incorpora::generator {

// The claim a generation run holds on its database for its whole length: the one row of
// TRAVA_GERACAO. The staging tables are one per database, so a second run on it, from any
// process, is refused.
struct GenerationClaim {
  // The claim, or nothing when another run holds it.
  static std::unique_ptr<RowClaim> take(const std::string& library,
                                        const db::ConnectParams& params) {
    return RowClaim::take(library, params, kGenerationClaims, 1);
  }
};

}  // namespace incorpora::generator
