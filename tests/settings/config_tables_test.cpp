#include "settings/config_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/month_marks.h"
#include "common/row_claim.h"
#include "support/accounting_database.h"
#include "support/test_database.h"

namespace incorpora::testing {
namespace {

using Rows = std::vector<std::string>;

Rows rows(db::Connection& db, const std::string& sql) {
  Rows result;
  for (auto rs = db.query(sql); rs.next();) {
    std::string line;
    for (const db::Value& v : rs.row().values())
      line += (line.empty() ? "" : "|") + (v.isNull() ? std::string("<null>") : v.asText());
    result.push_back(line);
  }
  return result;
}

// Constraint, its kind, and for a foreign key its delete and update rules.
Rows constraints(db::Connection& db) {
  return rows(db,
              "SELECT TRIM(C.RDB$CONSTRAINT_NAME), TRIM(C.RDB$CONSTRAINT_TYPE), "
              "TRIM(R.RDB$DELETE_RULE), TRIM(R.RDB$UPDATE_RULE) FROM RDB$RELATION_CONSTRAINTS C "
              "LEFT JOIN RDB$REF_CONSTRAINTS R ON R.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
              "WHERE C.RDB$RELATION_NAME IN ('CONFIG', 'CONFIGF') AND C.RDB$CONSTRAINT_TYPE <> "
              "'NOT NULL' ORDER BY 1");
}

// Columns of both tables with their NOT NULL flag.
Rows columns(db::Connection& db) {
  return rows(db,
              "SELECT TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME), "
              "COALESCE(RDB$NULL_FLAG, 0) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME IN "
              "('CONFIG', 'CONFIGF') ORDER BY RDB$RELATION_NAME, RDB$FIELD_POSITION");
}

const Rows kKeys = {"FK_CONFIGF|FOREIGN KEY|CASCADE|CASCADE", "PK_CONFIG|PRIMARY KEY|<null>|<null>",
                    "PK_CONFIGF|PRIMARY KEY|<null>|<null>"};

const Rows kColumns = {"CONFIG.CODLO|1",   "CONFIG.NOMECODLO|0", "CONFIG.TIPO|0",
                       "CONFIG.BALCO|0",   "CONFIG.ADM|0",       "CONFIG.EMPRESA|0",
                       "CONFIG.CODIF|0",   "CONFIG.CONTA|0",     "CONFIG.CONTAD|0",
                       "CONFIGF.CODLO|1",  "CONFIGF.CONTAE|1",   "CONFIGF.NOMECODLO|0",
                       "CONFIGF.CONTAP|0", "CONFIGF.NOMECDLOP|0"};

// The tables as an older module left them: nullable keys, no keys, no CONTA/CONTAD.
void createLegacyTables(db::Connection& db) {
  db.execute(
      "CREATE TABLE CONFIG (CODLO VARCHAR(6), NOMECODLO VARCHAR(50),TIPO VARCHAR(1), BALCO "
      "VARCHAR(6), ADM VARCHAR(1), EMPRESA INTEGER,CODIF INTEGER)");
  db.execute(
      "CREATE TABLE CONFIGF (CODLO VARCHAR(6),CONTAE VARCHAR(12),NOMECODLO VARCHAR(50), CONTAP "
      "VARCHAR(12), NOMECDLOP VARCHAR(50))");
  db.execute("INSERT INTO CONFIG (CODLO, EMPRESA) VALUES ('010100', 2)");
  db.execute("INSERT INTO CONFIG (CODLO, EMPRESA) VALUES (NULL, 3)");
  db.execute("INSERT INTO CONFIGF (CODLO, CONTAE) VALUES ('010100', '1111')");
  db.execute("INSERT INTO CONFIGF (CODLO, CONTAE) VALUES ('010100', NULL)");
  db.execute("INSERT INTO CONFIGF (CODLO, CONTAE) VALUES ('030300', '2222')");
  db.execute("INSERT INTO CONFIGF (CODLO, CONTAE) VALUES (NULL, '3333')");
}

TEST(ConfigTables, AreCreatedOnTheFirstOpeningAndLeftAloneOnTheNext) {
  auto db = freshAccountingDatabase();
  settings::CreateConfigTables(*db);
  EXPECT_EQ(columns(*db), kColumns);
  EXPECT_EQ(constraints(*db), kKeys);
  const std::string formats =
      "SELECT RDB$FORMAT FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN ('CONFIG', 'CONFIGF')";
  Rows before = rows(*db, formats);
  settings::CreateConfigTables(*db);
  EXPECT_EQ(constraints(*db), kKeys);
  EXPECT_EQ(rows(*db, formats), before) << "no table was altered";
}

TEST(ConfigTables, ALegacyTableLosesItsNullAndOrphanRowsAndGainsItsKeys) {
  auto db = freshAccountingDatabase();
  createLegacyTables(*db);
  settings::CreateConfigTables(*db);
  EXPECT_EQ(columns(*db), kColumns);
  EXPECT_EQ(constraints(*db), kKeys);
  EXPECT_EQ(rows(*db, "SELECT CODLO, EMPRESA FROM CONFIG"), Rows{"010100|2"});
  EXPECT_EQ(rows(*db, "SELECT CODLO, CONTAE FROM CONFIGF"), Rows{"010100|1111"});
  db->execute("DELETE FROM CONFIG");
  EXPECT_EQ(rows(*db, "SELECT CODLO FROM CONFIGF"), Rows{}) << "the delete cascades";
}

TEST(ConfigTables, AKeyThatFailsOnDuplicateCodesIsTriedAgainAtTheNextOpening) {
  auto db = freshAccountingDatabase();
  createLegacyTables(*db);
  db->execute("INSERT INTO CONFIG (CODLO, EMPRESA) VALUES ('010100', 4)");
  EXPECT_THROW(settings::CreateConfigTables(*db), std::exception);
  // The pieces before the key are done; the key and what depends on it wait.
  EXPECT_EQ(columns(*db), kColumns);
  EXPECT_EQ(constraints(*db), Rows{"PK_CONFIGF|PRIMARY KEY|<null>|<null>"});
  EXPECT_EQ(rows(*db, "SELECT CODLO, CONTAE FROM CONFIGF ORDER BY 2"),
            (Rows{"010100|1111", "030300|2222"}));

  db->execute("DELETE FROM CONFIG WHERE EMPRESA = 4");
  settings::CreateConfigTables(*db);
  EXPECT_EQ(constraints(*db), kKeys);
  EXPECT_EQ(rows(*db, "SELECT CODLO, CONTAE FROM CONFIGF"), Rows{"010100|1111"});
}

}  // namespace
}  // namespace incorpora::testing

namespace incorpora::testing {
namespace {

const char* const kModuleTables =
    "SELECT TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) || '|' || "
    "COALESCE(RDB$NULL_FLAG, 0) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME IN "
    "('INCORPORACAO_MES', 'TRAVA_INCORPORACAO', 'TRAVA_GERACAO') ORDER BY RDB$RELATION_NAME, "
    "RDB$FIELD_POSITION";

// The month marks and the run claims are settings tables of the module too; a database whose
// settings were made before them still gets each when first used.
TEST(ConfigTables, TheMonthMarksAndTheRunClaimsAreMadeWithThemAndStillOnDemand) {
  auto db = freshAccountingDatabase();
  settings::CreateConfigTables(*db);
  const Rows expected = {"INCORPORACAO_MES.EMPRESA|1",   "INCORPORACAO_MES.MES|1",
                         "INCORPORACAO_MES.SITUACAO|1",  "INCORPORACAO_MES.PASTA|0",
                         "TRAVA_GERACAO.ID|1",           "TRAVA_GERACAO.INICIO|0",
                         "TRAVA_GERACAO.CONEXAO|0",      "TRAVA_GERACAO.USUARIO|0",
                         "TRAVA_INCORPORACAO.ID|1",      "TRAVA_INCORPORACAO.INICIO|0",
                         "TRAVA_INCORPORACAO.CONEXAO|0", "TRAVA_INCORPORACAO.USUARIO|0"};
  EXPECT_EQ(rows(*db, kModuleTables), expected);
  settings::CreateConfigTables(*db);
  EXPECT_EQ(rows(*db, kModuleTables), expected);

  auto old = freshAccountingDatabase();
  ASSERT_TRUE(rows(*old, kModuleTables).empty());
  MarkMonth(*old, 2, 3, MonthState::Unfinished, "/arquivos/");
  EXPECT_EQ(MonthMarks(*old, 2), (std::map<int, MonthState>{{3, MonthState::Unfinished}}));
  // A claim table made before the claims named their holder gets the columns.
  old->execute("CREATE TABLE TRAVA_INCORPORACAO (ID INTEGER NOT NULL, INICIO TIMESTAMP)");
  CreateClaimTable(*old, kIncorporationClaims);
  EXPECT_EQ(rows(*old, kModuleTables).size(), 8u);
}

// A claim is a committed row naming its holder's attachment: no transaction stays open while it
// is held, a second claim is refused while the holder lives, and a holder that is gone (a killed
// run) is taken over, unless it belonged to another user, whose attachments cannot be seen.
TEST(RowClaims, AreRowsNamingALiveHolderAndHoldNoTransaction) {
  auto db = freshAccountingDatabase();
  const db::ConnectParams params = embedded(db->database());
  auto claim = [&] { return RowClaim::take(clientLibrary(), params, kIncorporationClaims, 7); };
  auto holder = [&] {
    return (*db->queryOne("SELECT CONEXAO FROM TRAVA_INCORPORACAO WHERE ID = 7"))[0];
  };

  auto first = claim();
  ASSERT_NE(first, nullptr);
  ASSERT_FALSE(holder().isNull());
  EXPECT_EQ((*db->queryOne("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = ?",
                           {holder()}))[0]
                .asInt(),
            0);
  EXPECT_EQ(claim(), nullptr);
  first.reset();
  EXPECT_TRUE(holder().isNull());

  struct Case {
    const char* name;
    const char* user;
    bool taken;
  };
  for (const Case& c : {Case{"this user's dead attachment", "CURRENT_USER", true},
                        Case{"another user's attachment", "'OUTRO'", false}}) {
    SCOPED_TRACE(c.name);
    db->execute(std::string("UPDATE TRAVA_INCORPORACAO SET CONEXAO = 987654321, USUARIO = ") +
                c.user + " WHERE ID = 7");
    EXPECT_EQ(claim() != nullptr, c.taken);
  }
}

}  // namespace
}  // namespace incorpora::testing
