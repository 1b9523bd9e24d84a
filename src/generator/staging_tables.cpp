/*
 * Rebuilds each staging table from the interchange list, dropping it first when the catalog
 * RDB$RELATIONS shows it exists, and drops the three named tables, optionally swallowing database
 * errors so one missing table does not stop the rest.
 */
#include "generator/staging_tables.h"

#include "interchange/staging_tables.h"

namespace incorpora::generator {

void RecreateStagingTables(db::Connection& db) {
  for (const auto& table : interchange::kStagingTables) {
    std::string name(table.name);
    // The stored name is uppercased before comparing, so a table is found only when its listed
    // name is in upper case.
    if (db.queryOne("SELECT * FROM RDB$RELATIONS WHERE UPPER(RDB$RELATION_NAME)=?", {name}))
      db.execute("DROP TABLE " + name);
    db.execute(std::string(table.create));
  }
}

void DropStagingTables(db::Connection& db, bool ignoreErrors) {
  for (const char* name : {"INCORPA", "INCORPAD", "INCORPAE"}) {
    try {
      db.execute(std::string("DROP TABLE ") + name);
    } catch (const db::Error&) {
      if (!ignoreErrors) throw;
    }
  }
}

}  // namespace incorpora::generator
