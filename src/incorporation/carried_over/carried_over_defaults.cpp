/*
 * Builds the defaults for a new carried-over commitment: the source group, plus the tie chosen
 * from the client's EST value, in CarriedOverGroups' field order.
 */
#include "incorporation/carried_over/carried_over_defaults.h"

#include "app/tdm.h"
#include "incorporation/extra_budget/allocation_defaults.h"

namespace incorpora::incorporation {

CarriedOverGroups carriedOverDefaults(app::TDM& dm) {
  db::Connection& conn = dm.Conexao.db();
  LinkGroup link = defaultLinkGroup(conn, dm.OpenCdscliente().value("EST").asText());
  return {defaultSourceGroup(conn), link.VINGRUPO, link.VINCODIGO};
}

}  // namespace incorpora::incorporation
