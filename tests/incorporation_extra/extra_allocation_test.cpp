/*
 * Tests the creation of an extra-budget item in a city hall's yearly database through
 * CRIA_FICHA_EXTRA, and the numbering helpers that choose its revenue code and unit. The
 * ExtraAllocation fixture builds a chart database, an ini file and a yearly database, and opens a
 * BookingSession only on the first create call. Setup SQL therefore runs on the fixture's own
 * connection before the session exists. Results are read back through that same connection: text()
 * for single values, and tables() for a dump of every table the creation writes, compared before
 * and after to show that nothing changed.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "booking_session.h"
#include "incorporation/extra_budget/extra_allocation.h"
#include "incorporation/extra_budget/extra_numbering.h"
#include "support/file_sets.h"
#include "support/installation_fixture.h"

namespace incorpora::testing {
namespace {

using incorporation::ExtraItem;

// The tiny scenario's city hall, which already holds two of the entity's extra-budget items
// (registers 9001 and 9003, allocations 9002 and 9004 on units 990001 and 990002, revenue
// allocations 9001 and 9003 with codes 9999.00.0.0.01 and .02) and its carried-over allocations
// 8001 (processed) and 8003 on unit 990000.
class ExtraAllocation : public InstallationTest {
 protected:
  // Runs once per test. The numbering test also calls freshCityHall once per case, so every case
  // starts from the same city hall.
  void SetUp() override {
    InstallationTest::SetUp();
    createChartDatabase();
    writeIni(standardIni());
    freshCityHall();
  }
  // The earlier database is closed first: a new attachment to a file still open in this
  // process would reach the earlier one.
  void freshCityHall() {
    // The session is dropped as well, so the next create() opens a new one on the new database
    // instead of keeping a context on the closed one.
    session_.reset();
    db_.reset();
    db_ = useYearlyDatabase(freshCityHallDatabase());
  }
  // Teardown runs in the reverse order of creation: the session, then the connection, both before
  // the base fixture's own teardown.
  void TearDown() override {
    session_.reset();
    db_.reset();
    InstallationTest::TearDown();
  }

  // Returns CRIA_FICHA_EXTRA's success flag. When it is false, the tests read the reason from the
  // last ui line. The session is built once and reused by every later create in the same test,
  // until freshCityHall drops it.
  bool create(const ExtraItem& item) {
    if (!session_) session_ = std::make_unique<BookingSession>(ui, folder);
    return incorporation::CRIA_FICHA_EXTRA(session_->context(), item);
  }

  std::string text(const std::string& sql, const db::Params& params = {}) {
    auto row = db_->queryOne(sql, params);
    return row && !(*row)[0].isNull() ? (*row)[0].asText() : "<none>";
  }

  // Every row of the tables the creation writes.
  std::string tables() {
    std::string out;
    // ORDER BY 1, 2 makes the dump independent of storage order, so two dumps of unchanged tables
    // compare equal. NULL prints as "-" and every value ends with "|".
    for (const char* table : {"CONPLA", "CONPLA_VELU", "EXTRA", "TABPODER", "TABORGAO",
                              "TABUNIDADE", "DESDIS", "RECTAB", "RECDIS"}) {
      out += std::string("# ") + table + "\n";
      for (auto rs = db_->query(std::string("SELECT * FROM ") + table + " ORDER BY 1, 2");
           rs.next();) {
        for (const db::Value& v : rs.row().values()) out += (v.isNull() ? "-" : v.asText()) + "|";
        out += "\n";
      }
    }
    return out;
  }

  std::unique_ptr<db::Connection> db_;
  std::unique_ptr<BookingSession> session_;
};

// One creation scenario holds the setup SQL run on the fresh city hall, the item to create, and
// the expected register (extra), expenditure allocation (ficha), revenue allocation, unit and
// revenue code. An empty revenueFicha means no revenue side is expected, and codre is then not
// read.
struct NumberingCase {
  const char* name;
  std::vector<const char*> setup;
  ExtraItem item;
  int extra, ficha;
  std::optional<int> revenueFicha;  // none for 3211
  const char* codlo;
  const char* codre;
};

// Numbers come from the account's range, registers step by two, allocations follow the higher
// of both tables, units and revenue codes follow the highest existing ones.
TEST_F(ExtraAllocation, NumbersFollowTheAccountsRangeAndTheHighestExisting) {
  // Worked example from the first case: registers 9001 and 9003 give 9005; allocations reach 9004
  // in DESDIS, so the expenditure takes 9005 and the revenue 9006; units up to 990002 give 990003;
  // codes .01 and .02 give .03. The second case raises RECDIS to 9010, moving the allocations to
  // 9011 and 9012 while the register stays 9005.
  const std::vector<NumberingCase> cases = {
      {"a third item beside the entity's two",
       {},
       {incorporation::EntityCode{2}, "218840", "218840101", "FIANCAS", ""},
       9005,
       9005,
       9006,
       "990003",
       "9999.00.0.0.03"},
      {"a revenue allocation above the expenditure ones",
       {"INSERT INTO RECDIS (FICHA, EMPRESA) VALUES (9010, 1)"},
       {incorporation::EntityCode{2}, "218840", "", "FIANCAS", ""},
       9005,
       9011,
       9012,
       "990003",
       "9999.00.0.0.03"},
      {"the first item of an empty range, no extra-budget revenue code yet",
       {"DELETE FROM RECDIS WHERE FICHA >= 9000", "DELETE FROM DESORC WHERE FICHA >= 9000",
        "DELETE FROM DESDIS WHERE FICHA >= 9000", "DELETE FROM EXTRA WHERE EXTRA >= 9000",
        "DELETE FROM RECTAB WHERE CODRE STARTING WITH '9999'"},
       {incorporation::EntityCode{2}, "218840", "", "FIANCAS", ""},
       9001,
       9001,
       9002,
       "990003",
       "9999.00.0.0.01"},
      {"carried over, processed, for another company",
       {},
       {incorporation::EntityCode{1}, "321101", "", "RESTOS A PAGAR PROCESSADO", "S"},
       8005,
       8004,
       std::nullopt,
       "990003",
       nullptr},
      {"3237 from 7000",
       {},
       {incorporation::EntityCode{2}, "323710", "", "DEPOSITOS", ""},
       7001,
       7001,
       7002,
       "990003",
       "9999.00.0.0.03"},
      {"3236 from 7000",
       {},
       {incorporation::EntityCode{2}, "323610", "", "DEPOSITOS", ""},
       7001,
       7001,
       7002,
       "990003",
       "9999.00.0.0.03"},
      {"the unit carries into the next organ",
       {"INSERT INTO TABUNIDADE (CODLO, PODER, ORGAO, UNIDADE, NOME) VALUES ('990099', '99', "
        "'00', '99', 'ULTIMA')"},
       {incorporation::EntityCode{2}, "218840", "", "FIANCAS", ""},
       9005,
       9005,
       9006,
       "990100",
       "9999.00.0.0.03"},
  };
  // Each case restarts from a fresh city hall, so neither a case's setup nor the rows its creation
  // writes can reach the next case.
  for (const NumberingCase& c : cases) {
    SCOPED_TRACE(c.name);
    freshCityHall();
    for (const char* sql : c.setup) db_->execute(sql);
    // On failure, the last ui line holds the error the creation showed.
    ASSERT_TRUE(create(c.item)) << ui.lines().back();
    const db::Params key{c.item.EMPRESA.number(), c.item.BALCO};
    EXPECT_EQ(text("SELECT EXTRA FROM EXTRA WHERE EMPRESA = ? AND BALCO = ?", key),
              std::to_string(c.extra));
    // Rows 8001 and 8003 are excluded so that only the created allocation is read. Items with a
    // revenue side expect EXTRA 'S', RESTOS 'N' and no RPROC. Carried-over items expect RESTOS 'S'
    // and the item's RPROC.
    EXPECT_EQ(text("SELECT FICHA || ' ' || FICHA_EXTRA || ' ' || CODLO || ' ' || EXTRA || ' ' || "
                   "RESTOS || ' ' || COALESCE(RPROC, '-') FROM DESDIS WHERE EMPRESA = ? AND "
                   "BALCO = ? AND FICHA NOT IN (8001, 8003)",
                   key),
              std::to_string(c.ficha) + " " + std::to_string(c.extra) + " " + c.codlo + " S " +
                  (c.revenueFicha ? "N -" : "S " + c.item.RPROC));
    EXPECT_EQ(text("SELECT NOME FROM TABUNIDADE WHERE CODLO = ?", {c.codlo}), c.item.NOME);
    EXPECT_EQ(text("SELECT TITCO FROM CONPLA_VELU WHERE EMPRESA = ? AND BALCO = ?", key),
              c.item.NOME);
    // The parent account is the first four digits of BALCO followed by "00", so 218840 gives
    // 218800. That row must exist in CONPLA.
    EXPECT_NE(text("SELECT TITCO FROM CONPLA WHERE BALCO = ?", {c.item.BALCO.substr(0, 4) + "00"}),
              "<none>");
    if (c.revenueFicha) {
      EXPECT_EQ(
          text("SELECT FICHA || ' ' || FICHA_EXTRA || ' ' || CODRE || ' ' || EXTRA FROM "
               "RECDIS WHERE EMPRESA = ? AND BALCO = ?",
               key),
          std::to_string(*c.revenueFicha) + " " + std::to_string(c.extra) + " " + c.codre + " S");
      // The new revenue code is named after the item and placed at level 7.
      EXPECT_EQ(text("SELECT NOMRE || ' ' || NIVEL FROM RECTAB WHERE CODRE = ?", {c.codre}),
                c.item.NOME + " 7");
    } else {
      // An item without a revenue side writes no RECDIS row for its BALCO.
      EXPECT_EQ(text("SELECT COUNT(*) FROM RECDIS WHERE BALCO = ?", {c.item.BALCO}), "0");
    }
  }
}

// The revenue code after the highest one, regrouped by the layout of the client's level.
TEST(ExtraRevenueCode, FollowsTheHighestCodeInTheLevelsLayout) {
  struct Case {
    int level;
    bool newCodes;
    std::optional<std::string> highest;
    std::string next;
  };
  const Case cases[] = {
      {8, true, std::nullopt, "9999.00.0.0.01"},
      {7, true, std::nullopt, "9999.00.0.0.01"},
      {12, true, "9999.00.0.0.02", "9999.00.0.0.03"},
      {9, true, "9999.00.0.0.00.09", "9999.00.0.0.00.10"},
      {7, false, "9999.00.00.99", "9999.00.01.00"},
      {8, false, "9999.00.00.99.99", "9999.00.01.00.00"},
      {11, false, std::nullopt, "9999.00.00.00.00.00.00.01"},
      {6, false, "99990005", "99990006"},
  };
  for (const Case& c : cases) {
    // The mask depends on the level and on whether the newer layout is used. nextRevenueCode
    // increments within it and carries across groups, so 9999.00.00.99 becomes 9999.00.01.00. With
    // no highest code, the result is the first code, ending in 01.
    const std::string mask = incorporation::revenueCodeMask(c.level, c.newCodes);
    EXPECT_EQ(incorporation::nextRevenueCode(c.highest, mask), c.next)
        << c.level << (c.newCodes ? " new " : " older ") << c.highest.value_or("(none)");
  }
  // Units are six plain digits: none gives 990000, and 990099 carries to 990100.
  for (auto [highest, next] : {std::pair{"", "990000"}, {"990000", "990001"}, {"990099", "990100"}})
    EXPECT_EQ(incorporation::nextExtraUnit(highest), next);
}

// A write refused in the middle (the revenue allocation, written last) leaves every table as
// it was, and the error is shown.
TEST_F(ExtraAllocation, AFailedWriteLeavesNothingAndIsShown) {
  // The trigger raises this exception on any RECDIS insert. The revenue allocation therefore fails
  // after the other rows were written, and the equal dumps below show those writes were undone.
  db_->execute("CREATE EXCEPTION TESTE_RECUSADO 'recusado pelo teste'");
  db_->execute(
      "CREATE TRIGGER TESTE_RECDIS FOR RECDIS ACTIVE BEFORE INSERT POSITION 0 AS BEGIN "
      "EXCEPTION TESTE_RECUSADO; END");
  const std::string before = tables();
  EXPECT_FALSE(create({incorporation::EntityCode{2}, "219940", "219940101", "NOVO ITEM", ""}));
  EXPECT_EQ(tables(), before);
  // Exactly one line is shown: the error box, which carries the exception's message.
  ASSERT_EQ(ui.lines().size(), 1u);
  EXPECT_TRUE(ui.lines()[0].starts_with("[Incorpora] O seguinte erro ocorreu:")) << ui.lines()[0];
  EXPECT_NE(ui.lines()[0].find("recusado pelo teste"), std::string::npos) << ui.lines()[0];
}

// What the item already has is kept and only what is missing is created: a revenue side on
// the existing allocation's register, nothing at all for a complete item, and a carried-over
// allocation of each kind.
TEST_F(ExtraAllocation, KeepsWhatExistsAndCreatesOnlyWhatIsMissing) {
  // With the revenue allocation of 218810 deleted, only that side is missing. The existing 9001
  // and 9002 stay, and RECDIS gets 9005 with code .03, after the highest existing allocation and
  // code.
  db_->execute("DELETE FROM RECDIS WHERE EMPRESA = 2 AND BALCO = '218810'");
  ASSERT_TRUE(create({incorporation::EntityCode{2}, "218810", "218810101", "INSS RETIDO", ""}));
  EXPECT_EQ(text("SELECT LIST(FICHA) FROM DESDIS WHERE BALCO = '218810'"), "9002");
  EXPECT_EQ(text("SELECT LIST(EXTRA) FROM EXTRA WHERE BALCO = '218810'"), "9001");
  EXPECT_EQ(text("SELECT FICHA || ' ' || FICHA_EXTRA || ' ' || CODRE FROM RECDIS WHERE BALCO = "
                 "'218810'"),
            "9005 9001 9999.00.0.0.03");

  // The entity's chart account takes the name of the last call.
  db_->execute(
      "UPDATE CONPLA_VELU SET TITCO = 'RESTOS A PAGAR NAO PROCESSADO' WHERE EMPRESA = 2 "
      "AND BALCO = '321101'");
  // The snapshot is taken after renaming CONPLA_VELU to the name the next create passes. Two
  // creates for items that are already complete must then leave the dump equal.
  const std::string complete = tables();
  ASSERT_TRUE(create({incorporation::EntityCode{2}, "218820", "218820101", "IRRF RETIDO", ""}));
  ASSERT_TRUE(
      create({incorporation::EntityCode{2}, "321101", "", "RESTOS A PAGAR NAO PROCESSADO", "N"}));
  EXPECT_EQ(tables(), complete);

  // For entity 1, the first 'S' creates 8004 with register 8005, and 'N' creates 8005 with
  // register 8007, since registers step by two. The repeated 'S' finds 8004 and adds nothing.
  ASSERT_TRUE(
      create({incorporation::EntityCode{1}, "321101", "", "RESTOS A PAGAR PROCESSADO", "S"}));
  ASSERT_TRUE(
      create({incorporation::EntityCode{1}, "321101", "", "RESTOS A PAGAR NAO PROCESSADO", "N"}));
  ASSERT_TRUE(
      create({incorporation::EntityCode{1}, "321101", "", "RESTOS A PAGAR PROCESSADO", "S"}));
  EXPECT_EQ(text("SELECT LIST(FICHA || ':' || RPROC || ':' || FICHA_EXTRA, ' ') FROM (SELECT * "
                 "FROM DESDIS WHERE EMPRESA = 1 AND BALCO = '321101' ORDER BY FICHA)"),
            "8004:S:8005 8005:N:8007");
  // None of these creates showed a box.
  EXPECT_TRUE(ui.lines().empty());
}

}  // namespace
}  // namespace incorpora::testing
