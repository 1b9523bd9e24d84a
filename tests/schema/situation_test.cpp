/*
 * Checks the accounting database's situation calculations against one small ledger.
 * CALCULA_SITUACAO gives committed, liquidated and paid figures per commitment up to a date.
 * DESPESA_NIVEL gives figures per budget allocation for a period, VIEWVAPAG lists paid
 * installments, and DESDIS keeps an allocation's balance. The fixture writes every movement once
 * through Ledger, and the tests only read, comparing Currency values parsed from text.
 */
#include <gtest/gtest.h>

#include <map>

#include "ledger.h"
#include "support/accounting_database.h"

namespace incorpora::testing {
namespace {

using text::Currency;

// Defaulted equality and the stream operator below let EXPECT_EQ compare whole triples and print a
// mismatch as committed/liquidated/paid.
struct Figures {
  Currency committed, liquidated, paid;
  bool operator==(const Figures&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Figures& f) {
  return out << f.committed.toString() << "/" << f.liquidated.toString() << "/"
             << f.paid.toString();
}

Figures figures(const char* committed, const char* liquidated, const char* paid) {
  return {Currency::parse(committed), Currency::parse(liquidated), Currency::parse(paid)};
}

// Allocation 1 (budget 1,000.00; +200.00 on 01/02, -80.00 on 01/05):
//   C1 10/01 500.00, liquidated 300.00 on 20/01, 50.00 of it annulled on 20/03;
//      installment 200.00 paid 05/02, installment 50.00 with its order still open;
//      100.00 annulled by an annulment commitment on 15/03.
//   C2 01/04 250.00.
// Allocation 2 is extra-budget, with a commitment of 70.00.
class Situation : public ::testing::Test {
 protected:
  void SetUp() override {
    conn_ = freshAccountingDatabase();
    Ledger ledger(*conn_);
    ledger.addRegisters();
    ledger.addAllocation(1, "1000.00");
    // The "S" argument marks allocation 2 as extra-budget, which keeps it out of DESPESA_NIVEL's
    // rows.
    ledger.addAllocation(2, "0", "S");
    c1_ = ledger.commit(1, "2018-01-10", "500.00");
    ledger.liquidate(c1_, 1, "2018-01-20", "300.00");
    ledger.pay(c1_, 1, "2018-02-05", "200.00");
    ledger.pay(c1_, 2, "2018-03-10", "50.00", false);
    // The annulment is a commitment of its own with type AN, pointing at c1_. CALCULA_SITUACAO
    // nets it into C1 rather than giving it a row.
    ledger.commit(1, "2018-03-15", "-100.00", "AN", c1_);
    // This negative liquidation takes C1's liquidated figure from 300.00 to 250.00 from 20/03 on.
    ledger.liquidate(c1_, 2, "2018-03-20", "-50.00", 1);
    c2_ = ledger.commit(1, "2018-04-01", "250.00");
    ledger.commit(2, "2018-02-01", "70.00", "EX");
    ledger.amend(1, "2018-02-01", "200.00", 1);
    ledger.amend(1, "2018-05-01", "-80.00", 3);
  }

  // Rows are keyed by PKEMP, so C1, C2 and the extra-budget commitment each get their own entry.
  // The date is spliced into the SQL text exactly as given.
  std::map<int, Figures> situation(const std::string& date) {
    std::map<int, Figures> result;
    auto rows = conn_->query("SELECT PKEMP, FICHA, VADEM, VALIQ, VAPAG FROM CALCULA_SITUACAO('" +
                             date + "')");
    while (rows.next()) {
      result[static_cast<int>(rows["PKEMP"].asInt())] = {
          rows["VADEM"].asCurrency(), rows["VALIQ"].asCurrency(), rows["VAPAG"].asCurrency()};
    }
    return result;
  }

  std::unique_ptr<db::Connection> conn_;
  int c1_ = 0;
  int c2_ = 0;
};

TEST_F(Situation, AccumulatesPerCommitmentUpToTheDateWithAnnulmentsNetted) {
  auto january = situation("31.01.2018");
  EXPECT_EQ(january.size(), 1u);  // the extra-budget commitment is dated 01/02
  EXPECT_EQ(january[c1_], figures("500.00", "300.00", "0"));

  // This date is written month first while the others are day first, so both spellings must reach
  // the same day.
  auto march = situation("03/31/2018");
  EXPECT_EQ(march.size(), 2u);  // C1 and the extra one: the annulment is no row of its own
  // Committed is 500.00 - 100.00 annulled = 400.00, and liquidated is 300.00 - 50.00 = 250.00.
  // Only the 200.00 installment counts as paid, since the 50.00 order is still open. C2, dated
  // 01/04, is not yet in.
  EXPECT_EQ(march[c1_], figures("400.00", "250.00", "200.00"));
  EXPECT_FALSE(march.contains(c2_));

  auto april = situation("30.04.2018");
  EXPECT_EQ(april[c1_], figures("400.00", "250.00", "200.00"));
  EXPECT_EQ(april[c2_], figures("250.00", "0", "0"));
}

TEST_F(Situation, DespesaNivelGivesBudgetAllocationsTheMovementsOfThePeriod) {
  struct Case {
    const char* start;
    const char* end;
    const char* dotac;
    const char* altdo;
    const char* committed;
    const char* liquidated;
    const char* paid;
  };
  // DOTAC is always the full 1000.00 budget, while the other columns hold only the period's
  // movements. January to March gives ALTDO +200.00 and EMPATUAL 500.00 - 100.00. April to May
  // gives only the -80.00 amendment and C2's 250.00.
  const Case cases[] = {
      {"01.01.2018", "31.01.2018", "1000.00", "0", "500.00", "300.00", "0"},
      {"01.01.2018", "31.03.2018", "1000.00", "200.00", "400.00", "250.00", "200.00"},
      {"01.04.2018", "31.05.2018", "1000.00", "-80.00", "250.00", "0", "0"},
  };
  for (const Case& c : cases) {
    auto rows = conn_->query(std::string("SELECT a.ficha, DOTAC, ALTDO, EMPATUAL, LIQATUAL, "
                                         "PAGOATUAL FROM DESPESA_NIVEL('") +
                             c.start + "','" + c.end + "') A");
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows["FICHA"].asInt(), 1);  // the extra-budget allocation has no row
    EXPECT_EQ(rows["DOTAC"].asCurrency(), Currency::parse(c.dotac)) << c.end;
    EXPECT_EQ(rows["ALTDO"].asCurrency(), Currency::parse(c.altdo)) << c.end;
    EXPECT_EQ(rows["EMPATUAL"].asCurrency(), Currency::parse(c.committed)) << c.end;
    EXPECT_EQ(rows["LIQATUAL"].asCurrency(), Currency::parse(c.liquidated)) << c.end;
    EXPECT_EQ(rows["PAGOATUAL"].asCurrency(), Currency::parse(c.paid)) << c.end;
    // Exactly one row per period, the one for allocation 1.
    EXPECT_FALSE(rows.next());
  }
}

TEST_F(Situation, PaymentsCountOnlyOncePaidAndOnTheOrdersPaymentDate) {
  // Of C1's two installments, only the one whose order is paid appears, dated 05/02 as its order
  // is.
  auto paid = conn_->queryOne(
      "SELECT COUNT(*), SUM(VAPAG), MIN(DTPAG) FROM VIEWVAPAG WHERE PKEMP = ?", {c1_});
  EXPECT_EQ((*paid)[0].asInt(), 1);
  EXPECT_EQ((*paid)[1].asCurrency(), Currency::parse("200.00"));
  EXPECT_EQ((*paid)[2].asDate(), (text::Date{2018, 2, 5}));
}

TEST_F(Situation, AllocationBalanceIsBudgetPlusAmendmentsMinusCommitments) {
  // The 650.00 is 500.00 + 250.00 - 100.00 annulled, and the 120.00 is +200.00 - 80.00. The 70.00
  // commitment belongs to allocation 2 and does not touch this balance.
  auto balance = conn_->queryOne("SELECT SATUA FROM DESDIS WHERE FICHA = 1");
  EXPECT_EQ((*balance)[0].asCurrency(), Currency::parse("470.00"));  // 1000 + 120 - 650
}

}  // namespace
}  // namespace incorpora::testing
