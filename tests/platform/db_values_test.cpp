/*
 * Checks how values cross the database boundary in both directions: nulls against empty text,
 * exact decimals with column-scale rounding, overflow refusal, integers, dates, doubles,
 * single-byte accented text, bound parameters, RETURNING and result column metadata. The fixture
 * builds one table T holding a column of each type. Each test writes through insert or a
 * parameterised execute and reads back through read or queryOne. A failing test therefore points
 * at either the binding or the fetching side.
 */
#include <gtest/gtest.h>

#include "support/test_database.h"

namespace incorpora::testing {
namespace {

using db::Value;
using text::Currency;
using text::Date;

class DbValues : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    // The scales matter to the tests below: VAL keeps 2 decimals, FINO 6 and CURTO 2 within four
    // digits. COD is fixed width, so short values come back space-padded.
    db().execute(
        "CREATE TABLE T (ID INTEGER NOT NULL CONSTRAINT PK_T PRIMARY KEY, NOME VARCHAR(30), "
        "VAL NUMERIC(14,2), PEQ SMALLINT, GRANDE BIGINT, D DATE, TS TIMESTAMP, "
        "R DOUBLE PRECISION, OBS BLOB SUB_TYPE TEXT, COD CHAR(5), FINO NUMERIC(18,6), "
        "CURTO NUMERIC(4,2))");
  }
  // Builds the column name into the SQL text and sends the id and value as parameters, so only the
  // value travels through parameter binding.
  void insert(int id, const char* column, Value v) {
    db().execute("INSERT INTO T (ID, " + std::string(column) + ") VALUES (?, ?)", {id, v});
  }
  Value read(int id, const char* column) {
    // Dereferences the optional row without checking it, so the id must already exist.
    return (*db().queryOne("SELECT " + std::string(column) + " FROM T WHERE ID = ?", {id}))[0];
  }
};

TEST_F(DbValues, NullAndEmptyStayApartBothWays) {
  insert(1, "NOME", Value());
  insert(2, "NOME", "");
  EXPECT_TRUE(read(1, "NOME").isNull());
  EXPECT_FALSE(read(2, "NOME").isNull());
  EXPECT_EQ(read(2, "NOME").asText(), "");
  // Exactly one null row shows that the empty string written for id 2 was not stored as NULL.
  EXPECT_EQ(db().queryOne("SELECT COUNT(*) FROM T WHERE NOME IS NULL")->operator[](0).asInt(), 1);
  for (const char* column : {"VAL", "PEQ", "GRANDE", "D", "TS", "R", "OBS", "COD"}) {
    SCOPED_TRACE(column);
    // Reuses id 10 for every column; the DELETE at the end of each pass keeps the primary key free
    // for the next one.
    insert(10, column, Value());
    EXPECT_TRUE(read(10, column).isNull());
    db().execute("DELETE FROM T WHERE ID = 10");
  }
}

TEST_F(DbValues, NumericIsExact) {
  insert(1, "VAL", Currency::parse("0.1"));
  insert(2, "VAL", Currency::parse("0.2"));
  insert(3, "VAL", Currency::parse("99999999999.99"));
  auto sum = db().queryOne("SELECT SUM(VAL) FROM T WHERE ID < 3");
  // Two decimals add to exactly 0.3 with no binary drift.
  EXPECT_EQ((*sum)[0].asCurrency(), Currency::parse("0.3"));
  // The text form keeps the column's two decimals, giving "0.30" rather than "0.3".
  EXPECT_EQ((*sum)[0].asText(), "0.30");
  EXPECT_EQ(read(3, "VAL").asCurrency().toString(2), "99999999999.99");
  EXPECT_EQ(db().queryOne("SELECT VAL FROM T WHERE ID = 3")->columns()[0].type,
            db::ColumnType::Numeric);
  EXPECT_EQ(db().queryOne("SELECT VAL FROM T WHERE ID = 3")->columns()[0].scale, 2);
}

// Rounds half away from zero at the column's two decimals: 10.005 goes up to 10.01, -10.005 goes
// down to -10.01, and 10.0049 stays at 10.00. Currency::parse also takes a comma as the decimal
// mark.
TEST_F(DbValues, NumericColumnRoundsExtraDecimals) {
  struct Case {
    int id;
    const char* in;
    const char* stored;
  } cases[] = {{1, "10.005", "10.01"},
               {2, "-10.005", "-10.01"},
               {3, "10.0049", "10.00"},
               {4, "1234,5", "1234.50"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    insert(c.id, "VAL", Currency::parse(c.in));
    EXPECT_EQ(read(c.id, "VAL").asCurrency().toString(2), c.stored);
  }
}

TEST_F(DbValues, DecimalsKeepEveryDigitTheColumnKeeps) {
  struct Case {
    const char* column;
    const char* in;
    const char* stored;
  } cases[] = {
      {"FINO", "1.234567", "1.234567"},  {"FINO", "-9223372036854.775807", "-9223372036854.775807"},
      {"FINO", "0.0000005", "0.000001"}, {"FINO", "12", "12.000000"},
      {"VAL", "1.234567", "1.23"},       {"VAL", "-0.005", "-0.01"},
      {"CURTO", "99.99", "99.99"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + c.in);
    // Writes each value through INSERT and again through UPDATE, so both statement paths must
    // round to the column scale in the same way.
    insert(1, c.column, *db::Decimal::parse(c.in));
    // Text comes back at the column's own scale, so "12" in FINO reads as "12.000000" and
    // 0.0000005 rounds up to 0.000001.
    EXPECT_EQ(read(1, c.column).asText(), c.stored);
    db().execute("UPDATE T SET " + std::string(c.column) + " = ? WHERE ID = 1",
                 {*db::Decimal::parse(c.in)});
    EXPECT_EQ(read(1, c.column).asText(), c.stored);
    db().execute("DELETE FROM T");
  }
}

// Raw values that cannot be held at the column scale must raise an error, never store a wrapped
// number. For VAL, 922337203685477581 at two decimals needs about a hundred times that, which is
// past the signed 64-bit limit.
TEST_F(DbValues, DecimalThatDoesNotFitIsRefusedNeverWrapped) {
  struct Case {
    const char* column;
    const char* in;
  } cases[] = {{"FINO", "9223372036855"},  // beyond 64 bits at six decimals
               {"FINO", "-10000000000000.5"},
               {"CURTO", "1000.00"},  // beyond NUMERIC(4,2)'s 16 bits
               {"VAL", "922337203685477581"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + c.in);
    try {
      insert(1, c.column, *db::Decimal::parse(c.in));
      ADD_FAILURE() << "stored " << read(1, c.column).asText();
    } catch (const db::Error& e) {
      EXPECT_EQ(e.kind(), db::ErrorKind::Conversion) << e.what();
      // The error carries the text of the statement that failed, so a caller can report which
      // write was refused.
      EXPECT_NE(e.sql().find("INSERT INTO T"), std::string::npos);
    }
    // An empty optional means the refused insert left no row behind. That also keeps id 1 free for
    // the next case.
    EXPECT_FALSE(db().queryOne("SELECT ID FROM T"));
  }
}

TEST_F(DbValues, IntegersDatesAndDoubles) {
  // PEQ gets the smallest SMALLINT value, and D gets a leap day, which an invalid-date check would
  // refuse.
  db().execute("INSERT INTO T (ID, PEQ, GRANDE, D, TS, R) VALUES (?, ?, ?, ?, ?, ?)",
               {1, -32768, 9007199254740993LL, Date{2024, 2, 29},
                text::Timestamp{Date{2018, 12, 31}, 23, 59, 58, 1234}, 0.1});
  auto row = *db().queryOne("SELECT PEQ, GRANDE, D, TS, R FROM T");
  EXPECT_EQ(row["PEQ"].asInt(), -32768);
  EXPECT_EQ(row["GRANDE"].asInt(), 9007199254740993LL);
  EXPECT_EQ(row["D"].asDate(), (Date{2024, 2, 29}));
  EXPECT_EQ(row["TS"].asTimestamp(), (text::Timestamp{Date{2018, 12, 31}, 23, 59, 58, 1234}));
  EXPECT_DOUBLE_EQ(row["R"].asDouble(), 0.1);
  // RDB$DATABASE is the one-row system table, used here only to evaluate a cast of day.month.year
  // text.
  auto lastDay = db().queryOne("SELECT CAST('31.12.2018' AS DATE) FROM RDB$DATABASE");
  EXPECT_EQ((*lastDay)[0].asDate(), (Date{2018, 12, 31}));
}

TEST_F(DbValues, AccentedTextIsStoredAsWin1252) {
  const std::string text = "Ação º Çé ãé";
  insert(1, "NOME", text);
  insert(2, "OBS", text + std::string(40000, 'x'));
  // COD is CHAR(5), so two characters come back with three trailing spaces.
  insert(3, "COD", "çã");
  EXPECT_EQ(read(1, "NOME").asText(), text);
  EXPECT_EQ(read(2, "OBS").asText(), text + std::string(40000, 'x'));
  EXPECT_EQ(read(3, "COD").asText(), "çã   ");
  auto bytes = db().queryOne(
      "SELECT OCTET_LENGTH(NOME), ASCII_VAL(SUBSTRING(NOME FROM 2 FOR 1)) "
      "FROM T WHERE ID = 1");
  // Twelve characters in twelve bytes.
  EXPECT_EQ((*bytes)[0].asInt(), 12);    // one byte a character
  EXPECT_EQ((*bytes)[1].asInt(), 0xE7);  // ç in Windows-1252
  // Characters that the single-byte code page cannot represent make the write throw instead of
  // being replaced.
  EXPECT_THROW(insert(4, "NOME", "中文"), std::invalid_argument);
}

TEST_F(DbValues, ApostropheIsDataNeverSql) {
  const std::string evil = "D'Ávila'; DELETE FROM T; --";
  insert(1, "NOME", "keep");
  // The quotes and the DELETE travel as a bound value, so the row count staying at 2 shows nothing
  // in the text ran as SQL.
  insert(2, "NOME", evil);
  EXPECT_EQ(read(2, "NOME").asText(), evil);
  auto found = db().queryOne("SELECT ID FROM T WHERE NOME = ?", {evil});
  EXPECT_EQ((*found)[0].asInt(), 2);
  EXPECT_EQ(db().queryOne("SELECT COUNT(*) FROM T")->operator[](0).asInt(), 2);
}

TEST_F(DbValues, ReturningBringsBackWhatTheDatabaseAssigned) {
  db().execute("CREATE GENERATOR GEN_T");
  // Both null and 0 ids get the next generator value plus 100. The fresh generator therefore
  // yields 101 for the first row and 102 for the second.
  db().execute(
      "CREATE TRIGGER T_BI FOR T BEFORE INSERT AS BEGIN "
      "IF (NEW.ID IS NULL OR NEW.ID = 0) THEN NEW.ID = GEN_ID(GEN_T, 1) + 100; END");
  auto first = db().execute("INSERT INTO T (ID, NOME) VALUES (?, ?) RETURNING ID", {0, "a"});
  auto second =
      db().execute("INSERT INTO T (ID, NOME) VALUES (?, ?) RETURNING ID, NOME", {Value(), "b"});
  ASSERT_TRUE(first.returned && second.returned);
  EXPECT_EQ((*first.returned)["ID"].asInt(), 101);
  EXPECT_EQ((*second.returned)["ID"].asInt(), 102);
  EXPECT_EQ((*second.returned)["NOME"].asText(), "b");
  EXPECT_EQ(first.rowsAffected, 1);
}

TEST_F(DbValues, ColumnsDescribeTheResult) {
  // Metadata is checked on an empty table, so it must come from the prepared statement, not from
  // fetched rows.
  auto rs = db().query("SELECT ID, NOME AS APELIDO, VAL, COD, OBS, COUNT(*) OVER () AS N FROM T");
  const auto& c = rs.columns();
  ASSERT_EQ(c.size(), 6u);
  EXPECT_EQ(c[0].type, db::ColumnType::Integer);
  EXPECT_FALSE(c[0].nullable);
  // name holds the underlying column, while alias holds the AS label.
  EXPECT_EQ(c[1].name, "NOME");
  EXPECT_EQ(c[1].alias, "APELIDO");
  EXPECT_EQ(c[1].relation, "T");
  EXPECT_EQ(c[1].length, 30);
  EXPECT_EQ(c[2].type, db::ColumnType::Numeric);
  EXPECT_EQ(c[3].type, db::ColumnType::FixedText);
  EXPECT_EQ(c[4].type, db::ColumnType::Blob);
  EXPECT_TRUE(c[4].textBlob);
  // The windowed COUNT(*) is typed as a 64-bit integer.
  EXPECT_EQ(c[5].type, db::ColumnType::BigInt);
}

}  // namespace
}  // namespace incorpora::testing
