/*
 * Claims the entity's incorporation row over a connection built from the data module's library and
 * parameters.
 */
#include "incorporation/entity_claim.h"

#include "app/tdm.h"

namespace incorpora::incorporation {

std::unique_ptr<RowClaim> ClaimEntity(app::TDM& dm, std::int64_t empresa) {
  return RowClaim::take(dm.Conexao.LibraryName, dm.Conexao.Params, kIncorporationClaims, empresa);
}

}  // namespace incorpora::incorporation
