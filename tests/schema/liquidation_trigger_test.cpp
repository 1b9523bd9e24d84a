/*
 * Exercises the TU_VIEWLIQ trigger on liquidations. It refuses to lower liquidation 1 below the
 * 100.00 annulled against it, can be switched off and on, and still lets the incorporation's own
 * update statements through. The fixture leaves 300.00 liquidated and -100.00 annulled, so 100.00
 * is the lowest amount accepted.
 */
#include <gtest/gtest.h>

#include "ledger.h"
#include "support/accounting_database.h"

namespace incorpora::testing {
namespace {

// A commitment with a liquidation of 300.00 (NUMSUB 1) of which 100.00 was annulled (NUMSUB 2).
class LiquidationTrigger : public ::testing::Test {
 protected:
  void SetUp() override {
    conn_ = freshAccountingDatabase();
    Ledger ledger(*conn_);
    ledger.addRegisters();
    ledger.addAllocation(1, "1000.00");
    pkemp_ = ledger.commit(1, "2018-01-10", "500.00");
    ledger.liquidate(pkemp_, 1, "2018-01-20", "300.00");
    ledger.liquidate(pkemp_, 2, "2018-02-28", "-100.00", 1);
  }
  void setLiquidation(const char* amount) {
    // The amount is spliced into the SQL text, so it must be a numeric literal.
    db().execute(
        "UPDATE VIEWLIQ SET VADEM = " + std::string(amount) + " WHERE PKEMP = ? AND NUMSUB = 1",
        {pkemp_});
  }
  void switchTrigger(const char* state) {
    // The state is spliced in as ACTIVE or INACTIVE.
    db().execute(std::string("ALTER TRIGGER TU_VIEWLIQ ") + state);
  }
  db::Connection& db() { return *conn_; }
  std::unique_ptr<db::Connection> conn_;
  int pkemp_ = 0;
};

TEST_F(LiquidationTrigger, RefusesALiquidationBelowWhatWasAnnulledAgainstIt) {
  // Both amounts fall below the 100.00 annulled, so each must be refused.
  for (const char* amount : {"99.99", "0"}) {
    try {
      setLiquidation(amount);
      ADD_FAILURE() << amount;
    } catch (const db::Error& e) {
      EXPECT_NE(std::string(e.what()).find("VALOR_MENOR_ANULADO"), std::string::npos) << e.what();
    }
  }
  setLiquidation("100.00");
  auto row = db().queryOne("SELECT VADEM FROM VIEWLIQ WHERE PKEMP = ? AND NUMSUB = 1", {pkemp_});
  EXPECT_EQ((*row)[0].asCurrency(), text::Currency::parse("100.00"));
}

TEST_F(LiquidationTrigger, SwitchedOffItLetsTheZeroingThroughAndSwitchedOnItChecksAgain) {
  switchTrigger("INACTIVE");
  setLiquidation("0");
  switchTrigger("ACTIVE");
  // Re-enabling checks only later writes: the earlier 0 stays until this update lifts it to
  // 300.00.
  setLiquidation("300.00");
  EXPECT_THROW(setLiquidation("0"), db::Error);
}

// The writes of the incorporation's own steps keep working while the trigger is active.
TEST_F(LiquidationTrigger, LetsTheIncorporationWritesThrough) {
  const char* statements[] = {
      "UPDATE viewliq SET SUBEMPENHADO=0 WHERE NUMSUB=1 AND VADEM>=0 AND PKEMP={pkemp}",
      "UPDATE VIEWLIQ SET VADEM = -250, ANULA = -250 WHERE NUMSUB = 2 AND PKEMP = {pkemp}",
      "UPDATE VIEWLIQ SET VADEM = 400, VAPAG = 0, ANULA = 0 WHERE VADEM >= 0 AND PKEMP = {pkemp}",
      "UPDATE VIEWLIQ SET VADEM=0,VAPAG=0,ANULA=0,EMAED=0, SATUA=0,SUBEMPENHADO=0 "
      "WHERE PKEMP={pkemp} AND NUMSUB=2",
      "UPDATE VIEWLIQ SET VADEM=0, ANULA = 0, VAPAG=0, NUMSUBA = NULL WHERE VADEM>0 AND "
      "PKEMP IN ({pkemp})",
  };
  for (std::string sql : statements) {
    // Each statement holds the placeholder once, and replace changes only the first match.
    sql.replace(sql.find("{pkemp}"), 7, std::to_string(pkemp_));
    EXPECT_NO_THROW(db().execute(sql)) << sql;
  }
}

}  // namespace
}  // namespace incorpora::testing
