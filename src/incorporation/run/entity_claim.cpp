/*
 * Takes the incorporation claim on an entity using the connection's library and parameters. The
 * shared registers are prepared only when the claim is won, and null is returned when another run
 * holds it.
 */
#include "incorporation/run/entity_claim.h"

#include "app/tdm.h"
#include "common/shared_rows.h"

namespace incorpora::incorporation {

std::unique_ptr<RowClaim> ClaimEntity(app::TDM& dm, std::int64_t empresa) {
  auto claim =
      RowClaim::take(dm.Conexao.LibraryName, dm.Conexao.Params, kIncorporationClaims, empresa);
  if (claim) PrepareSharedRegisters(dm.Conexao.db());
  return claim;
}

}  // namespace incorpora::incorporation
