/*
 * Tests how an entity's revenue is incorporated into the city hall's books. GERARECEITA writes one
 * revenue entry per allocation and day. ORDENS_CREDITO then adds credit orders so that each day's
 * deposits on an account equal its revenue. The fixture seeds a city-hall entry and order of its
 * own, drives both steps through small helpers, and reads the results back as per-code or
 * per-day-and-account sums, or as whole row snapshots. Tests compare those sums between the city
 * hall and a separate entity database, and between revenue and deposits. They compare snapshots
 * before and after a step to show that re-runs and refusals leave other rows as they were.
 */
#include <gtest/gtest.h>

#include <map>

#include "booking_fixture.h"
#include "incorporation/revenue/credit_orders.h"
#include "incorporation/revenue/revenue_booking.h"
#include "interchange/file_set.h"
#include "platform/dataset/packet.h"
#include "support/entity_database.h"
#include "support/file_sets.h"

namespace incorpora::testing {
namespace {

using Sums = std::map<std::string, Currency>;

const char* const kDeposit = "Depósito de Receita nesta data";

// Maps column 0, read as text, to column 1, read as currency. Zero sums are dropped, so a code
// whose amounts cancel out is absent from the map rather than present with 0, and two maps compare
// equal regardless of such codes.
Sums sums(db::Connection& conn, const std::string& sql, const db::Params& params) {
  Sums out;
  for (db::ResultSet rs = conn.query(sql, params); rs.next();) {
    // A key repeated in the result keeps the last non-zero value.
    if (!rs[1].asCurrency().isZero()) out[rs[0].asText()] = rs[1].asCurrency();
  }
  return out;
}

// A city hall with revenue and a deposit of its own in February, on its own account.
class Revenue : public BookingTest {
 protected:
  // The seeded entry and order are dated on the last day of February of the same year the months
  // are booked in. Comparisons restricted to entity 2 must leave them out, and cityHallOwnRows
  // must see them unchanged.
  void SetUp() override {
    BookingTest::SetUp();
    // Entity-side books that entityRevenue reads, kept on their own connection apart from db_.
    entity_ = freshEntityDatabase();
    db_->execute(
        "INSERT INTO RECEIT (NLANC, FICHA, DTLAN, DTREC, VAREC, CONTA, CONTAD, HISTO) VALUES (0, "
        "1, '2018-02-28', '2018-02-28', 500, '1001-0', 3, 'PROPRIA')");
    db_->execute(
        "INSERT INTO ORDCRE (ORDCRE, DTLAN, CONTA, CONTAD, NOME, VALOR) VALUES (0, '2018-02-28', "
        "'1001-0', 3, 'DEPOSITO PROPRIO', 500)");
  }

  // Picks the index-th non-extra allocation of entity 2 by ascending FICHA; .at throws if there
  // are fewer, so index 1 needs at least two such allocations.
  std::string revenueAllocation(int index = 0) {
    return rows("SELECT FICHA FROM RECDIS WHERE EMPRESA = 2 AND EXTRA = 'N' ORDER BY FICHA")
        .at(index)
        .at(0)
        .asText();
  }

  // Books one amount for the allocation on the month's last day, on kAccount and kDetail unless
  // others are given; the amount text goes through money.
  void receita(const std::string& ficha, int month, const char* amount,
               const char* conta = kAccount, std::int64_t contad = kDetail) {
    incorporation::GERARECEITA(session->context(), ficha, conta, money(amount), monthEnd(month),
                               contad);
  }
  // Runs the credit-order step for entity 2 and the month given as its decimal text; the tests
  // expect 0 when nothing was refused and 1 after one refused order.
  int deposits(int month) {
    return incorporation::ORDENS_CREDITO(session->context(), incorporation::EntityCode{2},
                                         std::to_string(month));
  }

  // The month's revenue rows of the file set, each on the city hall's allocation of its code
  // for the entity, then the deposits.
  void incorporateRevenue(int month) {
    // The month's summary file of the entity's file set supplies the codes and amounts to book.
    dataset::Dataset file = dataset::loadPacket(entityFileSet(month) + interchange::kSummaryFile);
    for (file.first(); !file.eof(); file.next()) {
      // Rows of other months, and rows with no revenue code, are not booked.
      if (file.value("MES").asInt() != month || file.value("CODRE").isNull()) continue;
      db::Value ficha =
          scalar("SELECT FICHA FROM RECDIS WHERE CODRE = ? AND EMPRESA = 2", {file.value("CODRE")});
      // Codes the city hall has no entity-2 allocation for are skipped, matching the filter in
      // entityRevenue.
      if (ficha.isNull()) continue;
      // A missing amount is booked as a default-constructed Currency rather than skipped.
      Currency varec = file.value("VAREC").isNull() ? Currency() : file.value("VAREC").asCurrency();
      incorporation::GERARECEITA(session->context(), ficha.asText(), kAccount, varec,
                                 monthEnd(month), kDetail);
    }
    // Deposits run only after every revenue row of the month, so the orders top up the whole day's
    // revenue.
    EXPECT_EQ(deposits(month), 0);
  }

  // Revenue per code up to the month's end: at the city hall for the entity, and in the
  // entity's own books for the codes the city hall has.
  Sums cityHallRevenue(int month) {
    return sums(*db_,
                "SELECT D.CODRE, SUM(R.VAREC) FROM RECEIT R JOIN RECDIS D ON D.FICHA = R.FICHA "
                "WHERE D.EMPRESA = 2 AND R.DTLAN <= ? GROUP BY D.CODRE",
                {monthEndDate(month)});
  }
  Sums entityRevenue(int month) {
    Sums all = sums(*entity_,
                    "SELECT D.CODRE, SUM(R.VAREC) FROM RECEIT R JOIN RECDIS D ON D.FICHA = "
                    "R.FICHA WHERE R.DTLAN <= ? GROUP BY D.CODRE",
                    {monthEndDate(month)});
    // Keeps only codes that have an entity-2 allocation at the city hall, since incorporateRevenue
    // skips the others and they could never match.
    Sums known;
    for (auto& [code, amount] : all)
      if (!scalar("SELECT FICHA FROM RECDIS WHERE CODRE = ? AND EMPRESA = 2", {code}).isNull())
        known[code] = amount;
    return known;
  }
  // Per day and account of the month: the entity's revenue, and its deposits.
  Sums revenueByDay(int month) {
    // Keys join date and account, for example a date and '1001-0' separated by a space, so
    // equality with depositsByDay checks each day and account separately. EXTRACT(MONTH) ignores
    // the year.
    return sums(*db_,
                "SELECT R.DTLAN || ' ' || R.CONTA, SUM(R.VAREC) FROM RECEIT R JOIN RECDIS D ON "
                "D.FICHA = R.FICHA WHERE D.EMPRESA = 2 AND EXTRACT(MONTH FROM R.DTLAN) = ? "
                "GROUP BY 1",
                {month});
  }
  Sums depositsByDay(int month) {
    // Deposits are tied to entity 2 through the account's DESCON owner, not through an allocation.
    return sums(*db_,
                "SELECT O.DTLAN || ' ' || O.CONTA, SUM(O.VALOR) FROM ORDCRE O JOIN DESCON C ON "
                "C.CONTA = O.CONTA WHERE C.EMPRESA = 2 AND EXTRACT(MONTH FROM O.DTLAN) = ? "
                "GROUP BY 1",
                {month});
  }

  // Full snapshot of both tables in key order; comparing two snapshots detects any inserted,
  // deleted or changed row.
  std::vector<std::vector<db::Value>> revenueRows() {
    auto all = rows("SELECT * FROM RECEIT ORDER BY NLANC");
    auto orders = rows("SELECT * FROM ORDCRE ORDER BY ORDCRE");
    all.insert(all.end(), orders.begin(), orders.end());
    return all;
  }
  // Rows not belonging to entity 2, plus every TABEMPRESA row. A run must leave the city hall's
  // own books and the lock table exactly as they were.
  std::vector<std::vector<db::Value>> cityHallOwnRows() {
    auto all = rows(
        "SELECT R.* FROM RECEIT R JOIN RECDIS D ON D.FICHA = R.FICHA WHERE D.EMPRESA <> 2 ORDER "
        "BY NLANC");
    auto orders = rows(
        "SELECT O.* FROM ORDCRE O JOIN DESCON C ON C.CONTA = O.CONTA WHERE C.EMPRESA <> 2 ORDER "
        "BY ORDCRE");
    all.insert(all.end(), orders.begin(), orders.end());
    auto locks = rows("SELECT * FROM TABEMPRESA ORDER BY EMPRESA");
    all.insert(all.end(), locks.begin(), locks.end());
    return all;
  }

  // The credit orders the step added on the month's last day, in order.
  std::vector<Currency> addedOrders(int month) {
    std::vector<Currency> out;
    // Only orders named kDeposit count, so the 'DIGITADO' orders a test types by hand are left
    // out.
    for (auto& r : rows("SELECT VALOR FROM ORDCRE WHERE DTLAN = ? AND NOME = ? ORDER BY ORDCRE",
                        {monthEndDate(month), kDeposit}))
      out.push_back(r[0].asCurrency());
    return out;
  }

  std::unique_ptr<db::Connection> entity_;
};

// Months run in ascending order. Each month is checked against the entity's totals up to its end,
// so earlier months' entries must survive later runs.
TEST_F(Revenue, MonthsInOrderMatchTheEntitysRevenueAndDepositsAndReRunsChangeNothing) {
  // Taken once before any month, so the seeded February rows must still match after every month.
  auto own = cityHallOwnRows();
  for (int month = 1; month <= 3; ++month) {
    SCOPED_TRACE(month);
    incorporateRevenue(month);
    // Guards against both sides being empty, which would make the equality below trivially true.
    ASSERT_FALSE(entityRevenue(month).empty());
    EXPECT_EQ(cityHallRevenue(month), entityRevenue(month));
    EXPECT_EQ(depositsByDay(month), revenueByDay(month));
    EXPECT_EQ(cityHallOwnRows(), own);

    // Running the whole month again must neither add nor rewrite any entry or order.
    auto books = revenueRows();
    incorporateRevenue(month);
    EXPECT_EQ(revenueRows(), books);
  }
  EXPECT_TRUE(messageTexts().empty());
}

// Each case in a month of its own: the revenue calls in order, the orders typed beforehand on
// the month's last day, and the orders the step adds.
TEST_F(Revenue, CreditOrdersTopUpTheDepositsToTheRevenue) {
  struct Case {
    int month;
    std::vector<const char*> revenue;
    std::vector<const char*> typed;
    std::vector<const char*> added;
  };
  // Month 4: revenue 1000 with 800 already typed adds 200. Month 5: 700 against 800 adds -100.
  // Month 6: 500 + 300 typed already covers 800, so nothing is added. Month 8: 250 then 300 leaves
  // one entry of 300 and adds a single 300, not 250 and 50.
  const Case cases[] = {
      {4, {"1000.00"}, {"800.00"}, {"200.00"}},
      {5, {"700.00"}, {"800.00"}, {"-100.00"}},
      {6, {"800.00"}, {"500.00", "300.00"}, {}},
      {7, {"100.00", "0.00"}, {}, {"0.00"}},  // the revenue became 0: its entry and an order of 0
      {8, {"250.00", "300.00"}, {}, {"300.00"}},
  };
  // Every case books on the same allocation; each month holds its own entries and orders.
  const std::string ficha = revenueAllocation();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.month);
    // Typed orders go in before the revenue, so the step must count them toward the day's
    // deposits.
    for (const char* amount : c.typed)
      db_->execute(
          "INSERT INTO ORDCRE (ORDCRE, DTLAN, CONTA, CONTAD, NOME, VALOR) VALUES (0, ?, ?, ?, "
          "'DIGITADO', ?)",
          {monthEndDate(c.month), kAccount, kDetail, money(amount)});
    for (const char* amount : c.revenue) receita(ficha, c.month, amount);
    // The second call must find the day already balanced; addedOrders below would show any extra
    // order it wrote.
    EXPECT_EQ(deposits(c.month), 0);
    EXPECT_EQ(deposits(c.month), 0);

    std::vector<Currency> expected;
    for (const char* amount : c.added) expected.push_back(money(amount));
    EXPECT_EQ(addedOrders(c.month), expected);
    auto entries = rows(
        "SELECT VAREC, HISTO, CONTA, CONTAD, DTREC FROM RECEIT WHERE FICHA = ? AND "
        "DTLAN = ?",
        {std::stoll(ficha), monthEndDate(c.month)});
    // Repeated calls for the same allocation and day rewrite one entry instead of adding another.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0][0].asCurrency(), money(c.revenue.back()));
    // The entry's history is the revenue code's name from RECTAB.
    EXPECT_EQ(entries[0][1], scalar("SELECT B.NOMRE FROM RECDIS A JOIN RECTAB B ON B.CODRE = "
                                    "A.CODRE WHERE A.FICHA = ?",
                                    {std::stoll(ficha)}));
    EXPECT_EQ(entries[0][2].asText(), kAccount);
    EXPECT_EQ(entries[0][3].asInt(), kDetail);
    EXPECT_EQ(entries[0][4].asDate(), monthEndDate(c.month));
    EXPECT_EQ(depositsByDay(c.month), revenueByDay(c.month));
  }
}

TEST_F(Revenue, NothingIsWrittenForNoRevenueAndADetailCodeOfZeroIsNone) {
  const std::string ficha = revenueAllocation();
  // A zero amount with no prior entry writes no row at all.
  receita(ficha, 2, "0.00");
  EXPECT_EQ(count("SELECT COUNT(*) FROM RECEIT WHERE FICHA = ?", {std::stoll(ficha)}), 0);
  // Detail code 0 is stored as NULL. This is the only row for the allocation, because the zero
  // call wrote none.
  receita(ficha, 2, "40.00", kAccount, 0);
  EXPECT_TRUE(scalar("SELECT CONTAD FROM RECEIT WHERE FICHA = ?", {std::stoll(ficha)}).isNull());
  EXPECT_TRUE(messageTexts().empty());
}

// An allocation whose code has no name: its entries, new or rewritten, say the code.
TEST_F(Revenue, AnEntryOfACodeWithoutANameHoldsTheCode) {
  const std::string ficha = revenueAllocation();
  const db::Value code = scalar("SELECT CODRE FROM RECDIS WHERE FICHA = ?", {std::stoll(ficha)});
  // Booked while the code still has its name, so the month-1 entry exists before the rename.
  receita(ficha, 1, "100.00");
  for (const char* name : {"NULL", "''"}) {
    SCOPED_TRACE(name);
    db_->execute(std::string("UPDATE RECTAB SET NOMRE = ") + name + " WHERE CODRE = ?", {code});
    // Rewrites month 1's existing entry and creates month 2's, so both paths are checked.
    // Coalescing NULL to 'nulo' makes a NULL history show up as a second distinct value.
    receita(ficha, 1, "120.00");
    receita(ficha, 2, "50.00");
    EXPECT_EQ(scalar("SELECT LIST(DISTINCT COALESCE(HISTO, 'nulo'), ' ') FROM RECEIT WHERE "
                     "FICHA = ?",
                     {std::stoll(ficha)})
                  .asText(),
              code.asText());
  }
}

TEST_F(Revenue, ARefusedRevenueIsShownWithItsAmountNegatedAndTheLockPutBack) {
  const std::string ficha = revenueAllocation();
  auto locks = rows("SELECT * FROM TABEMPRESA ORDER BY EMPRESA");

  // Account "X-99" makes the write fail for this allocation.
  receita(ficha, 1, "1150.00", "X-99");

  EXPECT_EQ(count("SELECT COUNT(*) FROM RECEIT WHERE FICHA = ?", {std::stoll(ficha)}), 0);
  // The lock table must be restored to its prior rows after the refusal.
  EXPECT_EQ(rows("SELECT * FROM TABEMPRESA ORDER BY EMPRESA"), locks);
  // The refusal is reported as the write fails and again as it is reconciled, then boxed.
  ASSERT_EQ(watch.messages().size(), 3u);
  EXPECT_EQ(watch.messages()[0].text, watch.messages()[1].text);
  const ui::Message box = watch.messages().back();
  EXPECT_EQ(box.text, "Atenção:<ERRO FICHA DA RECEITA  " + ficha +
                          "> \rVALOR DA RECEITA:    -1.150,00\rAtenção: Verifique no final da "
                          "incorporação quais fichas ficaram com divergencias! E incorpore "
                          "manualmente!");
  EXPECT_EQ(box.icon, ui::Icon::Information);
  EXPECT_EQ(box.buttons, ui::Buttons::Ok);
}

TEST_F(Revenue, ARefusedDepositIsShownAndCountedAndTheOthersWritten) {
  // Makes account 5002-5 with detail 90 belong to entity 2, so revenue booked on it needs a
  // deposit.
  db_->execute("INSERT INTO DESCON (CONTA, EMPRESA) VALUES ('5002-5', 2)");
  db_->execute("INSERT INTO DESCON_DETALHE (CONTAD, CONTA) VALUES (90, '5002-5')");
  // The trigger rejects every credit order on 5002-5, so only that account's deposit fails.
  db_->execute("CREATE EXCEPTION DEPOSITO_RECUSADO 'deposito recusado'");
  db_->execute(
      "CREATE TRIGGER TESTE_RECUSA FOR ORDCRE BEFORE INSERT AS BEGIN IF (NEW.CONTA = '5002-5') "
      "THEN EXCEPTION DEPOSITO_RECUSADO; END");
  receita(revenueAllocation(0), 3, "100.00", "5002-5", 90);
  receita(revenueAllocation(1), 3, "50.00");

  // The refused order is counted and the step goes on: the 50 on kAccount is still written, and
  // only one message is shown.
  EXPECT_EQ(deposits(3), 1);

  EXPECT_EQ(watch.messages().size(), 1u);
  EXPECT_EQ(addedOrders(3), std::vector<Currency>{money("50.00")});
}

}  // namespace
}  // namespace incorpora::testing
