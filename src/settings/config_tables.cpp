/*
 * Brings the CONFIG and CONFIGF tables up to date step by step, each step first asking the
 * Firebird system tables whether its work is already done, so a repeated call does only what is
 * still missing. The order matters: tables and columns first, then NOT NULL key columns, then
 * primary keys, then the foreign key, whose referenced CODLO must already be CONFIG's key.
 */
#include "settings/config_tables.h"

#include <string>

#include "common/catalogue.h"
#include "common/month_marks.h"
#include "common/row_claim.h"
#include "platform/db/connection.h"

namespace incorpora::settings {
namespace {

bool acceptsNulls(db::Connection& db, const std::string& table, const std::string& column) {
  auto row = db.queryOne(
      "SELECT RDB$NULL_FLAG AS FLAG FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME = ? AND "
      "RDB$RELATION_NAME = ?",
      {column, table});
  // A column that is not found gives false; a NULL or zero RDB$NULL_FLAG means the column still
  // accepts nulls.
  return row && ((*row)["FLAG"].isNull() || (*row)["FLAG"].asInt() == 0);
}

bool hasPrimaryKey(db::Connection& db, const std::string& table) {
  return db
      .queryOne(
          "SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = ? AND "
          "RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'",
          {table})
      .has_value();
}

bool constraintExists(db::Connection& db, const std::string& name) {
  return db.queryOne("SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = ?", {name})
      .has_value();
}

void createTables(db::Connection& db) {
  if (!TableExists(db, "CONFIG"))
    db.execute(
        "CREATE TABLE CONFIG (CODLO VARCHAR(6), NOMECODLO VARCHAR(50),TIPO VARCHAR(1), BALCO "
        "VARCHAR(6), ADM VARCHAR(1), EMPRESA INTEGER,CODIF INTEGER,CONTA VARCHAR(16), CONTAD "
        "INTEGER)");
  if (!TableExists(db, "CONFIGF"))
    db.execute(
        "CREATE TABLE CONFIGF (CODLO VARCHAR(6),CONTAE VARCHAR(12),NOMECODLO VARCHAR(50), "
        "CONTAP VARCHAR(12), NOMECDLOP VARCHAR(50))");
  if (!ColumnExists(db, "CONFIG", "CONTA")) db.execute("ALTER TABLE CONFIG ADD CONTA VARCHAR(16)");
  if (!ColumnExists(db, "CONFIG", "CONTAD")) db.execute("ALTER TABLE CONFIG ADD CONTAD INTEGER");
}

void hardenKeyColumns(db::Connection& db) {
  // Rows with a null key are deleted first, since SET NOT NULL would fail while any remain.
  if (acceptsNulls(db, "CONFIG", "CODLO")) {
    db.execute("DELETE FROM CONFIG WHERE CODLO IS NULL");
    db.execute("ALTER TABLE CONFIG ALTER CODLO SET NOT NULL");
  }
  // Either column being nullable triggers one delete of rows missing any key part; each column is
  // then altered only if it still accepts nulls.
  if (acceptsNulls(db, "CONFIGF", "CODLO") || acceptsNulls(db, "CONFIGF", "CONTAE")) {
    db.execute("DELETE FROM CONFIGF WHERE CODLO IS NULL OR CONTAE IS NULL");
    if (acceptsNulls(db, "CONFIGF", "CODLO"))
      db.execute("ALTER TABLE CONFIGF ALTER CODLO SET NOT NULL");
    if (acceptsNulls(db, "CONFIGF", "CONTAE"))
      db.execute("ALTER TABLE CONFIGF ALTER CONTAE SET NOT NULL");
  }
}

void addKeys(db::Connection& db) {
  if (!hasPrimaryKey(db, "CONFIGF"))
    db.execute("alter table CONFIGF add constraint PK_CONFIGF primary key(CODLO,CONTAE)");
  if (!hasPrimaryKey(db, "CONFIG"))
    db.execute("alter table CONFIG add constraint PK_CONFIG primary key(CODLO)");
  if (!constraintExists(db, "FK_CONFIGF")) {
    // CONFIGF rows whose CODLO has no CONFIG row are removed so the foreign key can be created;
    // afterwards deleting or renaming a CONFIG code cascades to its CONFIGF rows.
    db.execute("DELETE FROM CONFIGF WHERE CODLO NOT IN (SELECT CODLO FROM CONFIG)");
    db.execute(
        "Alter table CONFIGF add constraint FK_CONFIGF foreign key(CODLO) references "
        "CONFIG(CODLO) ON delete CASCADE ON update CASCADE");
  }
}

}  // namespace

void CreateConfigTables(db::Connection& db) {
  createTables(db);
  hardenKeyColumns(db);
  addKeys(db);
  CreateMonthMarksTable(db);
  CreateClaimTable(db, kIncorporationClaims);
  CreateClaimTable(db, kGenerationClaims);
}

}  // namespace incorpora::settings
