/*
 * Tests how db::Error reports Firebird failures: message text, GDS, SQL and SQLSTATE codes, a
 * classified kind with the object, table, key and statement involved, and failures while
 * connecting. A small schema gives each statement exactly one violation, and helpers turn a thrown
 * db::Error into its text or a copy so a table of cases can be checked.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "support/test_database.h"
#include "support/update_conflict.h"

namespace incorpora::testing {
namespace {

// Only db::Error is caught; a statement that succeeds yields "(no error)", so the text search
// fails with a readable message.
std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const db::Error& e) {
    return e.what();
  }
  return "(no error)";
}

class DbErrors : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    // PK_T, FK_T_M, the unique index UNQ1_T, the five-character NOME and the trigger on negative
    // IDs each give one case its own failure. The seed rows M 1 and T (1, 1, 'um') are what the
    // duplicate, foreign-key and delete cases collide with.
    db().execute("CREATE TABLE M (ID INTEGER NOT NULL, CONSTRAINT PK_M PRIMARY KEY (ID))");
    db().execute(
        "CREATE TABLE T (ID INTEGER NOT NULL, COD INTEGER, NOME VARCHAR(5), "
        "CONSTRAINT PK_T PRIMARY KEY (ID), "
        "CONSTRAINT FK_T_M FOREIGN KEY (COD) REFERENCES M (ID))");
    db().execute("CREATE UNIQUE INDEX UNQ1_T ON T (NOME)");
    db().execute("CREATE EXCEPTION VALOR_MENOR_ANULADO 'Valor menor que o anulado'");
    db().execute(
        "CREATE TRIGGER T_BU FOR T BEFORE UPDATE AS BEGIN "
        "IF (NEW.ID < 0) THEN EXCEPTION VALOR_MENOR_ANULADO; END");
    db().execute("INSERT INTO M VALUES (1)");
    db().execute("INSERT INTO T VALUES (1, 1, 'um')");
  }
};

TEST_F(DbErrors, TextNamesWhatWasViolated) {
  struct Case {
    const char* sql;
    const char* expected;
  } cases[] = {
      {"INSERT INTO T VALUES (1, 1, 'x')",
       "violation of PRIMARY or UNIQUE KEY constraint \"PK_T\""},
      {"INSERT INTO T VALUES (2, 99, 'y')", "violation of FOREIGN KEY constraint \"FK_T_M\""},
      {"DELETE FROM M", "violation of FOREIGN KEY constraint \"FK_T_M\""},
      {"INSERT INTO T VALUES (3, 1, 'um')", "in unique index \"UNQ1_T\""},
      {"UPDATE T SET ID = -1", "exception 1\n-VALOR_MENOR_ANULADO\n-Valor menor que o anulado"},
      {"SELECT XYZ FROM T", "Column unknown\n-XYZ"},
      {"SELECT * FROM NAOEXISTE", "Table unknown\n-NAOEXISTE"},
      {"INSERT INTO T VALUES (4, 1, 'longo demais')", "string right truncation"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    // The streamed text runs the statement again, but only when the expectation fails. Every case
    // statement fails, so the seed rows are the same for each case.
    EXPECT_NE(errorOf([&] { db().execute(c.sql); }).find(c.expected), std::string::npos)
        << errorOf([&] { db().execute(c.sql); });
  }
}

TEST_F(DbErrors, AccentedExceptionTextReadsAsUtf8) {
  db().execute("CREATE EXCEPTION BLOQUEIO 'Operação não permitida!'");
  db().execute("CREATE TRIGGER T_BD FOR T BEFORE DELETE AS BEGIN EXCEPTION BLOQUEIO; END");
  std::string text = errorOf([&] { db().execute("DELETE FROM T"); });
  EXPECT_NE(text.find("Operação não permitida!"), std::string::npos) << text;
}

TEST_F(DbErrors, CarriesFirebirdCodes) {
  try {
    db().execute("INSERT INTO T VALUES (1, 1, 'x')");
    FAIL();
  } catch (const db::Error& e) {
    // The GDS code list, the SQLCODE and the SQLSTATE are all checked for the same duplicate
    // primary key.
    EXPECT_TRUE(e.hasCode(335544665)) << ::testing::PrintToString(e.gdsCodes());
    EXPECT_EQ(e.sqlCode(), -803);
    EXPECT_EQ(e.sqlState(), "23000");
  }
}

// Returns a copy of the error. A statement that succeeds gives a "(no error)" error, so the
// expectations fail instead of the test aborting.
db::Error caught(const std::function<void()>& f) {
  try {
    f();
  } catch (const db::Error& e) {
    return e;
  }
  return db::Error("(no error)");
}

TEST_F(DbErrors, KindAndContextComeFromFirebirdsCodes) {
  using K = db::ErrorKind;
  struct Case {
    const char* sql;
    K kind;
    const char* object;
    const char* table;
    const char* key;
  } cases[] = {
      {"INSERT INTO T VALUES (1, 1, 'x')", K::PrimaryOrUniqueKey, "PK_T", "T", "\"ID\" = 1"},
      {"INSERT INTO T VALUES (3, 1, 'um')", K::PrimaryOrUniqueKey, "UNQ1_T", "", "\"NOME\" = 'um'"},
      {"INSERT INTO T VALUES (2, 99, 'y')", K::ForeignKey, "FK_T_M", "T", "\"COD\" = 99"},
      {"DELETE FROM M", K::ForeignKey, "FK_T_M", "T", "\"ID\" = 1"},
      {"INSERT INTO M VALUES (NULL)", K::MissingValue, "ID", "M", ""},
      {"UPDATE T SET ID = -1", K::UserException, "", "", ""},
      {"SELECT XYZ FROM T", K::UnknownColumn, "XYZ", "", ""},
      {"SELECT * FROM NAOEXISTE", K::UnknownTable, "NAOEXISTE", "", ""},
      {"INSERT INTO T VALUES (4, 1, 'longo demais')", K::Conversion, "", "", ""},
      {"SELECT CAST('abc' AS INTEGER) FROM RDB$DATABASE", K::Conversion, "", "", ""},
      {"SELECT 1 FROM", K::Other, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    db::Error e = caught([&] { db().execute(c.sql); });
    EXPECT_EQ(e.kind(), c.kind) << e.what();
    EXPECT_EQ(e.object(), c.object);
    EXPECT_EQ(e.table(), c.table);
    EXPECT_EQ(e.key(), c.key);
    EXPECT_EQ(e.sql(), c.sql);
  }
  // referencesPresent holds only when a referenced parent is deleted, not when a child names a
  // missing parent. uniqueIndex separates the index from the primary-key constraint.
  EXPECT_FALSE(
      caught([&] { db().execute("INSERT INTO T VALUES (2, 99, 'y')"); }).referencesPresent());
  EXPECT_TRUE(caught([&] { db().execute("DELETE FROM M"); }).referencesPresent());
  EXPECT_TRUE(caught([&] { db().execute("INSERT INTO T VALUES (3, 1, 'um')"); }).uniqueIndex());
  EXPECT_FALSE(caught([&] { db().execute("INSERT INTO T VALUES (1, 1, 'x')"); }).uniqueIndex());
}

TEST_F(DbErrors, ConcurrentChangeIsAnUpdateConflict) {
  std::exception_ptr error = concurrentUpdateError(db(), "UPDATE T SET NOME = 'dois' WHERE ID = 1",
                                                   "UPDATE T SET NOME = 'tres' WHERE ID = 1");
  ASSERT_TRUE(error);
  try {
    std::rethrow_exception(error);
  } catch (const db::Error& e) {
    EXPECT_EQ(e.kind(), db::ErrorKind::UpdateConflict) << e.what();
    // The conflict is reported on the second of the two competing updates.
    EXPECT_EQ(e.sql(), "UPDATE T SET NOME = 'tres' WHERE ID = 1");
  }
}

TEST_F(DbErrors, KilledAttachmentIsALostConnection) {
  db::Connection other(clientLibrary(), embedded(db().database()));
  // A second attachment deletes every other attachment's monitoring row, which ends db()'s
  // attachment; its next query must be classed as a lost connection.
  other.execute("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
  db::Error e = caught([&] { db().queryOne("SELECT COUNT(*) FROM T"); });
  EXPECT_EQ(e.kind(), db::ErrorKind::LostConnection) << e.what();
}

TEST(DbConnectErrors, MissingClientLibraryIsNamed) {
  std::string text = errorOf([] { db::Connection("libnaoexiste.so.9", embedded("/tmp/x.fdb")); });
  EXPECT_NE(text.find("libnaoexiste.so.9"), std::string::npos) << text;
}

TEST(DbConnectErrors, MissingDatabaseFile) {
  auto missing = scratchDir() / "nao" / "existe.fdb";
  std::string text = errorOf([&] { db::Connection(clientLibrary(), embedded(missing)); });
  EXPECT_NE(text.find("I/O error during \"open\" operation for file"), std::string::npos) << text;
  EXPECT_NE(text.find(missing.string()), std::string::npos) << text;
}

TEST(DbConnectErrors, FileThatIsNotADatabase) {
  auto bogus = scratchDir() / "bogus.fdb";
  { std::ofstream(bogus) << std::string(20000, 'x'); }
  std::string text = errorOf([&] { db::Connection(clientLibrary(), embedded(bogus)); });
  EXPECT_NE(text.find("not a valid database"), std::string::npos) << text;
}

TEST(DbConnectErrors, DeadServerAddressFailsAtOnce) {
  db::ConnectParams p = embedded("/tmp/x.fdb");
  // Nothing listens on port 1, so the connect fails right away instead of waiting.
  p.database = "127.0.0.1/1:/tmp/x.fdb";  // port 1: nothing listens there
  std::string text = errorOf([&] { db::Connection(clientLibrary(), p); });
  EXPECT_NE(text.find("Unable to complete network request to host \"127.0.0.1\""),
            std::string::npos)
      << text;
}

TEST(DbConnectErrors, UnsupportedCharacterSetIsRefused) {
  db::ConnectParams p = embedded("/tmp/x.fdb");
  p.charset = "KOI8R";
  EXPECT_NE(errorOf([&] { db::Connection(clientLibrary(), p); }).find("KOI8R"), std::string::npos);
}

}  // namespace
}  // namespace incorpora::testing
