/*
 * Looks up tables and columns in the database's RDB$ catalogue and adds a column only when it is
 * missing.
 */
#include "common/catalogue.h"

namespace incorpora {

bool TableExists(db::Connection& db, const std::string& table) {
  return db.queryOne("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?", {table})
      .has_value();
}

bool ColumnExists(db::Connection& db, const std::string& table, const std::string& column) {
  return db
      .queryOne(
          "SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? AND RDB$FIELD_NAME = ?",
          {table, column})
      .has_value();
}

void AddMissingColumn(db::Connection& db, const std::string& table, const std::string& definition) {
  // The column name is the definition's first word: "VALOR NUMERIC(15,2)" gives VALOR.
  const std::string column = definition.substr(0, definition.find(' '));
  if (ColumnExists(db, table, column)) return;
  try {
    db.execute("ALTER TABLE " + table + " ADD " + definition);
  } catch (const db::Error&) {
    // If the ALTER failed but the column now exists, the error is ignored; otherwise it is
    // rethrown.
    if (!ColumnExists(db, table, column)) throw;
  }
}

}  // namespace incorpora
