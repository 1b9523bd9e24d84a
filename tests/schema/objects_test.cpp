/*
 * Checks the shape of the fixture databases by reading Firebird's system tables. The checks cover
 * which relations and columns exist, the default character set, the precision of a money column,
 * how keys are named, and the state rows of the chart database. Two helpers turn a catalogue
 * lookup into a yes/no answer by asking for a single row. Each test opens its own fresh database,
 * so no test depends on another.
 */
#include <gtest/gtest.h>

#include "support/accounting_database.h"

namespace incorpora::testing {
namespace {

// Callers pass names in the upper case the catalogue stores them in. Any matching row is enough,
// so only whether a row came back is checked.
bool relationExists(db::Connection& conn, const char* name) {
  return conn.queryOne("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?", {name})
      .has_value();
}

bool columnExists(db::Connection& conn, const char* table, const char* column) {
  return conn
      .queryOne(
          "SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? AND RDB$FIELD_NAME = ?",
          {table, column})
      .has_value();
}

// The plain accounting database has DESPES and the view VIEWLIQ, and DESSUB already carries
// INCORPORADO. The module's tables and the INCORPORADO column on DESPES appear only in the variant
// built with the module's objects.
TEST(AccountingDatabase, LeavesOutWhatTheModuleCreatesItself) {
  auto conn = freshAccountingDatabase();
  EXPECT_TRUE(relationExists(*conn, "DESPES"));
  EXPECT_TRUE(relationExists(*conn, "VIEWLIQ"));
  EXPECT_FALSE(relationExists(*conn, "CONFIG"));
  EXPECT_FALSE(relationExists(*conn, "CONFIGF"));
  EXPECT_FALSE(relationExists(*conn, "INCORPA"));
  EXPECT_FALSE(columnExists(*conn, "DESPES", "INCORPORADO"));
  EXPECT_TRUE(columnExists(*conn, "DESSUB", "INCORPORADO"));

  auto withModule = freshAccountingDatabaseWithModuleObjects();
  for (const char* table : {"CONFIG", "CONFIGF", "INCORPA", "INCORPAD", "INCORPAE", "INCORPA_RP"}) {
    EXPECT_TRUE(relationExists(*withModule, table)) << table;
  }
  EXPECT_TRUE(columnExists(*withModule, "DESPES", "INCORPORADO"));
}

TEST(AccountingDatabase, DefaultCharacterSetIsWin1252AndMoneyIsNumeric14_2) {
  auto conn = freshAccountingDatabase();
  auto charset = conn->queryOne("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE");
  EXPECT_EQ((*charset)[0].asText(), "WIN1252");
  auto money = conn->queryOne(
      "SELECT F.RDB$FIELD_PRECISION, F.RDB$FIELD_SCALE FROM RDB$RELATION_FIELDS R "
      "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
      "WHERE R.RDB$RELATION_NAME = 'DESPES' AND R.RDB$FIELD_NAME = 'VADEM'");
  // RDB$FIELD_SCALE holds the decimal places as a negative number, so precision 14 with scale -2
  // is NUMERIC(14,2).
  EXPECT_EQ((*money)[0].asInt(), 14);
  EXPECT_EQ((*money)[1].asInt(), -2);
}

TEST(AccountingDatabase, KeysAreNamedAfterTheirTables) {
  auto conn = freshAccountingDatabase();
  // Counts primary keys not named exactly PK_ followed by their table, plus foreign keys whose
  // name does not start with FK_. One such constraint anywhere makes the count non-zero.
  auto unnamed = conn->queryOne(
      "SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE "
      "(RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND RDB$CONSTRAINT_NAME <> 'PK_' || RDB$RELATION_NAME) "
      "OR (RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' AND RDB$CONSTRAINT_NAME NOT STARTING WITH 'FK_')");
  EXPECT_EQ((*unnamed)[0].asInt(), 0);
}

TEST(ChartDatabase, HoldsEveryStateProfile) {
  auto conn = freshChartDatabase();
  auto sp = conn->queryOne(
      "SELECT UTILIZA_RECEITA_PADRAO, UTILIZA_DESPESA_PADRAO, UTILIZA_PLANO_PADRAO, "
      "EXERC_INICIAL FROM ESTADOS_PCASP WHERE UF = 'SP'");
  // SP's row is asserted present first, so the indexing below never dereferences an empty result.
  ASSERT_TRUE(sp);
  EXPECT_EQ((*sp)[0].asText(), "S");
  EXPECT_EQ((*sp)[3].asText(), "2014");
  EXPECT_EQ((*conn->queryOne("SELECT COUNT(*) FROM ESTADOS_PCASP"))[0].asInt(), 27);
}

}  // namespace
}  // namespace incorpora::testing
