/*
 * Checks that an installment's paid amount and payment date in DESSUB follow the payment orders
 * linked to it. The orders are paid, redated, reopened and relinked along the way. A fixture
 * builds one commitment through Ledger, with two installments and an order for each. Helpers read
 * an installment back as text and count the installments that disagree with VIEWVAPAG. A last test
 * switches off the two triggers it names and shows that the scenario builder's books agree anyway.
 */
#include <gtest/gtest.h>

#include "ledger.h"
#include "scenario/build.h"
#include "support/accounting_database.h"

namespace incorpora::testing {
namespace {

// Installments whose DESSUB.VAPAG/DTPAG disagree with their orders: paid (VAPAG = VADEM, DTPAG
// the latest paid order's date) while a paid order pays them, 0 and null otherwise.
const char* const kDisagreeing =
    "SELECT COUNT(*) FROM DESSUB S WHERE "
    "S.VAPAG IS DISTINCT FROM IIF(EXISTS (SELECT 1 FROM VIEWVAPAG P WHERE P.PKEMP = S.PKEMP AND "
    "P.NUMSUB = S.NUMSUB), S.VADEM, 0) OR S.DTPAG IS DISTINCT FROM (SELECT MAX(P.DTPAG) FROM "
    "VIEWVAPAG P WHERE P.PKEMP = S.PKEMP AND P.NUMSUB = S.NUMSUB)";

// Commitment of 500.00 with installment 1 (200.00) and installment 2 (50.00), each with its
// own order: the first paid on 05/02, the second open.
class PaidInstallment : public ::testing::Test {
 protected:
  void SetUp() override {
    conn_ = freshAccountingDatabase();
    Ledger ledger(*conn_);
    ledger.addRegisters();
    ledger.addAllocation(1, "1000.00");
    // pkemp_ is kept because every query, and every {pkemp} placeholder below, keys on it.
    pkemp_ = ledger.commit(1, "2018-01-10", "500.00");
    ledger.liquidate(pkemp_, 1, "2018-01-20", "300.00");
    ledger.pay(pkemp_, 1, "2018-02-05", "200.00");
    // The trailing false leaves the second order unpaid, which is why installment 2 starts as 0.00
    // with no date.
    ledger.pay(pkemp_, 2, "2018-03-10", "50.00", false);
  }

  // Formats VAPAG and DTPAG as one string, such as "200.00 05/02/2018" or "0.00 null", so each
  // case compares a single text. The row is dereferenced unchecked, so the installment must exist.
  std::string installment(int numsub) {
    auto row = conn_->queryOne("SELECT VAPAG, DTPAG FROM DESSUB WHERE PKEMP = ? AND NUMSUB = ?",
                               {pkemp_, numsub});
    const db::Value& dtpag = (*row)["DTPAG"];
    return (*row)["VAPAG"].asCurrency().toString() + " " +
           (dtpag.isNull() ? std::string("null") : dtpag.asDate().dmy('/'));
  }
  // Order numbers are read back from SUBORD because Ledger assigns them. The link must exist or
  // the unchecked dereference fails.
  std::int64_t orderOf(int numsub) {
    return (*conn_->queryOne("SELECT ORDPG FROM SUBORD WHERE PKEMP = ? AND NUMSUB = ?",
                             {pkemp_, numsub}))[0]
        .asInt();
  }
  // Counts across all installments, not only the one a case inspects, so a wrong value left on
  // another installment also shows.
  std::int64_t disagreeing() { return (*conn_->queryOne(kDisagreeing))[0].asInt(); }

  std::unique_ptr<db::Connection> conn_;
  int pkemp_ = 0;
};

TEST_F(PaidInstallment, FollowsItsOrderThroughEveryChange) {
  struct Case {
    const char* what;
    const char* sql;
    int numsub;
    const char* expected;
  };
  // Cases run in order, and each one starts from the database the previous one left. "Paid again"
  // expects 200.00 only because "order reopened" ran before it, so reordering the cases changes
  // their expected values.
  const Case cases[] = {
      {"paid on insert", nullptr, 1, "200.00 05/02/2018"},
      {"open on insert", nullptr, 2, "0.00 null"},
      {"order paid", "UPDATE ORDPAG SET COMP = 'S', DTPAG = '2018-03-12' WHERE ORDPG = {2}", 2,
       "50.00 12/03/2018"},
      {"payment date moved", "UPDATE ORDPAG SET DTPAG = '2018-03-15' WHERE ORDPG = {2}", 2,
       "50.00 15/03/2018"},
      {"order reopened", "UPDATE ORDPAG SET COMP = 'N' WHERE ORDPG = {1}", 1, "0.00 null"},
      {"paid again", "UPDATE ORDPAG SET COMP = 'S' WHERE ORDPG = {1}", 1, "200.00 05/02/2018"},
      {"link removed", "DELETE FROM SUBORD WHERE ORDPG = {1}", 1, "0.00 null"},
      {"link restored",
       "INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB, COMP) VALUES ({1}, {pkemp}, 1, "
       "'N')",
       1, "200.00 05/02/2018"},
      {"link moved to another installment",
       "UPDATE SUBORD SET NUMSUB = 2 WHERE ORDPG = {1} AND NUMSUB = 1", 1, "0.00 null"},
  };
  // Both order numbers are read before any case runs. Once "link removed" deletes order 1's SUBORD
  // row, orderOf(1) would find nothing.
  const std::int64_t first = orderOf(1), second = orderOf(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.sql) {
      std::string sql = c.sql;
      // Every occurrence of each mark is replaced, for example {1} by the first order's number.
      // The search restarts from the start of the string each time, which ends because the numbers
      // inserted contain no braces.
      for (auto [mark, value] : {std::pair<std::string, std::int64_t>{"{1}", first},
                                 {"{2}", second},
                                 {"{pkemp}", pkemp_}}) {
        for (auto at = sql.find(mark); at != std::string::npos; at = sql.find(mark))
          sql.replace(at, mark.size(), std::to_string(value));
      }
      conn_->execute(sql);
    }
    EXPECT_EQ(installment(c.numsub), c.expected);
    EXPECT_EQ(disagreeing(), 0);
  }
}

// Linking order 1 to installment 2 as well makes installment 2 paid at once: its whole VADEM of
// 50.00 on order 1's date. Reopening order 1 then clears both installments, because installment
// 2's own order is still open.
TEST_F(PaidInstallment, EveryInstallmentOfAnOrderFollowsIt) {
  conn_->execute("INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB, COMP) VALUES (?, ?, 2, 'N')",
                 {orderOf(1), pkemp_});
  EXPECT_EQ(installment(2), "50.00 05/02/2018");
  conn_->execute("UPDATE ORDPAG SET COMP = 'N' WHERE ORDPG = ?", {orderOf(1)});
  EXPECT_EQ(installment(1), "0.00 null");
  EXPECT_EQ(installment(2), "0.00 null");
}

// The scenario builder writes the paid installments itself, so its books agree even where the
// triggers do not run.
TEST(PaidInstallmentScenario, BooksAgreeWithTheirOrdersWithoutTheTriggers) {
  auto conn = freshAccountingDatabase();
  // With both triggers inactive, only writeBooks fills VAPAG and DTPAG, so a zero disagreeing
  // count tests the builder itself. The VIEWVAPAG count beforehand makes sure paid orders exist,
  // so that zero is not empty.
  conn->execute("ALTER TRIGGER AU_ORDPAG_PARCELAS INACTIVE");
  conn->execute("ALTER TRIGGER AIUD_SUBORD_PARCELA INACTIVE");
  scenario::Scenario s = scenario::describeScenario(
      {5, scenario::ScenarioSize::Small, scenario::Breakage::None, 2018});
  scenario::writeBooks(s, s.entity, *conn);
  EXPECT_GT((*conn->queryOne("SELECT COUNT(*) FROM VIEWVAPAG"))[0].asInt(), 0);
  EXPECT_EQ((*conn->queryOne(kDisagreeing))[0].asInt(), 0);
}

}  // namespace
}  // namespace incorpora::testing
