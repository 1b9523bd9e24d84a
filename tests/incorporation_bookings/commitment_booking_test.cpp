#include <gtest/gtest.h>

#include "booking_fixture.h"
#include "incorporation/budget/commitment_booking.h"
#include "platform/db/statement_counts.h"
#include "platform/text/number_format.h"

namespace incorpora::testing {
namespace {

// The month's incorporation commitment of an allocation and what hangs from its first
// installment: liquidation 1, installment 1, its order and the order's movements.
struct Booked {
  std::int64_t pkemp = 0;
  db::Value ordpg;
};

class CommitmentBooking : public BookingTest {
 protected:
  void SetUp() override {
    BookingTest::SetUp();
    ficha = budgetAllocation();
  }

  std::vector<std::int64_t> monthCommitments(int month, const char* tpem = "OR") {
    std::vector<std::int64_t> keys;
    for (auto& r : rows("SELECT PKEMP FROM DESPES WHERE FICHA = ? AND TPEM = ? AND DATAE = ? "
                        "AND INCORPORADO = 'P' ORDER BY PKEMP",
                        {std::stoll(ficha), tpem, monthEndDate(month)}))
      keys.push_back(r[0].asInt());
    return keys;
  }

  // Checks the rows of a plain (not reversing) booking and gives back its keys.
  Booked expectBooked(int month, const char* committed, const char* liquidated, const char* paid,
                      const char* tpem = "OR") {
    Booked b;
    auto keys = monthCommitments(month, tpem);
    EXPECT_EQ(keys.size(), 1u);
    if (keys.size() != 1) return b;
    b.pkemp = keys[0];
    auto c = *db_->queryOne(
        "SELECT VADEM, VAPAG, FASE, LICIT, CODIF, ANULA FROM DESPES WHERE "
        "PKEMP = ?",
        {b.pkemp});
    EXPECT_EQ(c[0].asCurrency(), money(committed));
    EXPECT_EQ(c[1].asCurrency(), money(paid));
    EXPECT_EQ(c[2].asText(), "3");
    EXPECT_EQ(c[3].asText(), "DISPENSA");
    EXPECT_EQ(c[4].asInt(), kSupplier);
    EXPECT_EQ(scalar("SELECT VADEM FROM DESLIQ WHERE PKEMP = ? AND NUMSUB = 1 AND INCORPORADO "
                     "= 'S'",
                     {b.pkemp})
                  .asCurrency(),
              money(liquidated));
    auto s = db_->queryOne(
        "SELECT VADEM, NUMLIQ, PARCELA, INCORPORADO FROM DESSUB WHERE PKEMP = ? AND NUMSUB = 1",
        {b.pkemp});
    EXPECT_TRUE(s);
    if (!s) return b;
    EXPECT_EQ((*s)[0].asCurrency(), money(paid));
    EXPECT_EQ((*s)[1].asInt(), 1);
    EXPECT_EQ((*s)[2].asInt(), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SUBORD WHERE PKEMP = ?", {b.pkemp}), 1);
    b.ordpg = scalar("SELECT ORDPG FROM SUBORD WHERE PKEMP = ? AND NUMSUB = 1", {b.pkemp});
    auto o = *db_->queryOne("SELECT VALOR, COMP, DTPAG, EMPRESA, CODIF FROM ORDPAG WHERE ORDPG = ?",
                            {b.ordpg});
    bool isPaid = !money(paid).isZero();
    EXPECT_EQ(o[0].asCurrency(), money(paid));
    EXPECT_EQ(o[1].asText(), isPaid ? "S" : "N");
    EXPECT_EQ(o[2].asDate(), monthEndDate(month));
    EXPECT_EQ(o[3].asInt(), 2);
    auto m = rows("SELECT VALOR, CONTA, CONTAD, COMP FROM CHEQORD WHERE ORDPG = ? ORDER BY CHEQORD",
                  {b.ordpg});
    EXPECT_FALSE(m.empty());
    if (!m.empty()) {
      EXPECT_EQ(m[0][0].asCurrency(), money(paid));
      EXPECT_EQ(m[0][1].asText(), kAccount);
      EXPECT_EQ(m[0][2].asInt(), kDetail);
    }
    return b;
  }

  void expectSituation(int month, Situation expected) {
    EXPECT_EQ(situation(ficha, monthEndDate(month)), expected);
    EXPECT_EQ(ownSums(ficha, monthEndDate(month)), expected);
  }

  std::string ficha;
};

Situation sit(const char* e, const char* l, const char* p) {
  return {money(e), money(l), money(p)};
}

TEST_F(CommitmentBooking, FirstRunBooksEveryRowOnTheMonthsLastDay) {
  auto before = cityHallRows();
  book("OR", ficha, 1, "500.00", "300.00", "200.00");
  Booked b = expectBooked(1, "500.00", "300.00", "200.00");
  auto c = *db_->queryOne(
      "SELECT CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, DESDOBRO, TPEM, PRODU "
      "FROM DESPES WHERE PKEMP = ?",
      {b.pkemp});
  EXPECT_EQ(c[0].asText() + c[1].asText() + c[2].asText() + c[3].asText() + c[4].asText(),
            "33903999");
  EXPECT_EQ(c[5].asText(), "OR");
  EXPECT_EQ(c[6].asText(),
            "Incorporação dos empenhos no mes!INCORPORAÇÃO/CAMARA MUNICIPAL DE "
            "VALE VERDE");
  EXPECT_EQ(scalar("SELECT CHEQN FROM CHEQORD WHERE ORDPG = ?", {b.ordpg}).asText(), "000000");
  expectSituation(1, sit("500.00", "300.00", "200.00"));
  EXPECT_TRUE(messageTexts().empty());
  // The entity's lock (31/01) was lifted for the booking and is back; the city hall's books
  // and lock are as they were.
  EXPECT_EQ(scalar("SELECT TRAVA FROM TABEMPRESA WHERE EMPRESA = 2").asDate(), monthEndDate(1));
  EXPECT_EQ(cityHallRows(), before);
}

// A month's booking, the lift and restore of the entity's lock included, stays within twelve
// statements: reads, one write per row, no savepoints. So does its re-run, paid or not, which
// rewrites the rows the first run left.
TEST_F(CommitmentBooking, AMonthsBookingRunsAtMostTwelveStatements) {
  const std::vector<std::pair<int, const char*>> runs = {
      {1, "200.00"}, {2, "200.00"}, {2, "200.00"}, {2, "0.00"}, {2, "150.00"}};
  for (const auto& [month, paid] : runs) {
    SCOPED_TRACE(std::to_string(month) + " paid " + paid);
    auto before = db::statement_counts::total();
    auto savepoints = db::statement_counts::containing("SAVEPOINT");
    book("OR", ficha, month, "500.00", "300.00", paid);
    EXPECT_LE(db::statement_counts::total() - before, 12u);
    EXPECT_EQ(db::statement_counts::containing("SAVEPOINT"), savepoints);
  }
}

TEST_F(CommitmentBooking, ReRunsRewriteTheSameRows) {
  struct Case {
    const char* name;
    const char* e;
    const char* l;
    const char* p;
  };
  const std::vector<Case> cases = {{"identical", "500.00", "300.00", "200.00"},
                                   {"changed", "700.00", "650.00", "125.50"},
                                   {"fallen to zero", "0.00", "0.00", "0.00"}};
  auto allocations = budgetAllocations();
  ASSERT_GE(allocations.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    ficha = allocations[i];
    book("OR", ficha, 2, "500.00", "300.00", "200.00");
    Booked first = expectBooked(2, "500.00", "300.00", "200.00");
    auto movements = rows("SELECT CHEQORD FROM CHEQORD WHERE ORDPG = ?", {first.ordpg});
    std::int64_t total =
        count("SELECT COUNT(*) FROM DESPES") + count("SELECT COUNT(*) FROM ORDPAG");
    book("OR", ficha, 2, c.e, c.l, c.p);
    Booked again = expectBooked(2, c.e, c.l, c.p);
    EXPECT_EQ(again.pkemp, first.pkemp);
    EXPECT_EQ(again.ordpg, first.ordpg);
    EXPECT_EQ(rows("SELECT CHEQORD FROM CHEQORD WHERE ORDPG = ?", {first.ordpg}), movements);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DESPES") + count("SELECT COUNT(*) FROM ORDPAG"), total);
    expectSituation(2, sit(c.e, c.l, c.p));
    auto identical = bookingRows();
    book("OR", ficha, 2, c.e, c.l, c.p);
    EXPECT_EQ(bookingRows(), identical);
  }
}

// A re-run refused at its commitment or at its installment still leaves the earlier run's first
// installment zeroed, its order reopened.
TEST_F(CommitmentBooking, ARefusedReRunLeavesTheFirstInstallmentZeroed) {
  struct Case {
    const char* name;
    const char* table;
    const char* refused;  // the trigger's condition
  };
  const std::vector<Case> cases = {{"commitment", "DESPES", "NEW.VADEM = 700"},
                                   {"installment", "DESSUB", "NEW.VADEM = 125.5"}};
  auto allocations = budgetAllocations();
  ASSERT_GE(allocations.size(), cases.size());
  db_->execute("CREATE EXCEPTION TESTE_RECUSA 'recusado'");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    ficha = allocations[i];
    book("OR", ficha, 2, "500.00", "300.00", "200.00");
    Booked first = expectBooked(2, "500.00", "300.00", "200.00");
    db_->execute(std::string("CREATE OR ALTER TRIGGER TESTE_RECUSA FOR ") + c.table +
                 " BEFORE UPDATE AS BEGIN IF (" + c.refused + ") THEN EXCEPTION TESTE_RECUSA; END");
    session = std::make_unique<BookingSession>(watch, folder);
    watch = WatchingUi();
    book("OR", ficha, 2, "700.00", "650.00", "125.50");
    db_->execute("DROP TRIGGER TESTE_RECUSA");
    EXPECT_FALSE(messageTexts().empty());
    auto s = rows("SELECT VADEM, VAPAG FROM DESSUB WHERE PKEMP = ? AND NUMSUB = 1", {first.pkemp});
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0][0].asCurrency(), money("0.00"));
    EXPECT_EQ(s[0][1].asCurrency(), money("0.00"));
    EXPECT_EQ(scalar("SELECT COMP FROM ORDPAG WHERE ORDPG = ?", {first.ordpg}).asText(), "N");
  }
}

// An installment left unpaid keeps no payment date, on the first run and on a re-run alike.
TEST_F(CommitmentBooking, AReRunOfAnUnpaidMonthChangesNothing) {
  book("OR", ficha, 1, "500.00", "300.00", "0.00");
  Booked b = expectBooked(1, "500.00", "300.00", "0.00");
  EXPECT_TRUE(
      scalar("SELECT DTPAG FROM DESSUB WHERE PKEMP = ? AND NUMSUB = 1", {b.pkemp}).isNull());
  auto first = bookingRows();
  book("OR", ficha, 1, "500.00", "300.00", "0.00");
  EXPECT_EQ(bookingRows(), first);
}

// A commitment of the month paid on its last day but not marked as this module's (a run of the
// month that ended before marking it) is marked and rewritten by the next run, not doubled.
TEST_F(CommitmentBooking, AnUnmarkedCommitmentOfTheMonthIsTakenAsTheEarlierRuns) {
  book("OR", ficha, 2, "500.00", "300.00", "200.00");
  Booked first = expectBooked(2, "500.00", "300.00", "200.00");
  db_->execute("UPDATE DESPES SET INCORPORADO = NULL, DTPAG = ? WHERE PKEMP = ?",
               {monthEndDate(2), first.pkemp});
  const std::int64_t commitments = count("SELECT COUNT(*) FROM DESPES");
  book("OR", ficha, 2, "700.00", "650.00", "125.50");
  Booked again = expectBooked(2, "700.00", "650.00", "125.50");
  EXPECT_EQ(again.pkemp, first.pkemp);
  EXPECT_EQ(again.ordpg, first.ordpg);
  EXPECT_EQ(count("SELECT COUNT(*) FROM DESPES"), commitments);
  expectSituation(2, sit("700.00", "650.00", "125.50"));
}

TEST_F(CommitmentBooking, NothingToCommitWritesNothing) {
  auto before = bookingRows();
  book("OR", ficha, 1, "0.00", "0.00", "0.00");
  EXPECT_EQ(bookingRows(), before);
  EXPECT_TRUE(messageTexts().empty());
}

TEST_F(CommitmentBooking, ExtraBudgetCommitsLiquidatesAndPaysThePaidAmount) {
  ficha = extraAllocation();
  book("EX", ficha, 1, "999.00", "888.00", "150.00", "");
  Booked b = expectBooked(1, "150.00", "150.00", "150.00", "EX");
  EXPECT_TRUE(scalar("SELECT CATEGORIA FROM DESPES WHERE PKEMP = ?", {b.pkemp}).isNull());
  expectSituation(1, sit("150.00", "150.00", "150.00"));
}

// A negative paid amount reverses a commitment that paid more: the liquidation and the
// installment annul that commitment's first ones, numbered after its own.
TEST_F(CommitmentBooking, ANegativePaymentReversesAnEarlierCommitment) {
  ficha = extraAllocation();
  book("EX", ficha, 1, "100.00", "100.00", "100.00", "");
  std::int64_t reversed = monthCommitments(1, "EX").at(0);
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    book("EX", ficha, 2, "0.00", "0.00", "-40.00", "");
    auto keys = monthCommitments(2, "EX");
    ASSERT_EQ(keys.size(), 1u);
    auto c = *db_->queryOne("SELECT VADEM, VAPAG, PKEMPA FROM DESPES WHERE PKEMP = ?", {keys[0]});
    EXPECT_EQ(c[0].asCurrency(), money("-40.00"));
    EXPECT_EQ(c[2].asInt(), reversed);
    EXPECT_EQ(rows("SELECT NUMSUB, NUMSUBA, VADEM, ANULA FROM DESLIQ WHERE PKEMP = ? ORDER BY "
                   "NUMSUB",
                   {reversed}),
              (std::vector<std::vector<db::Value>>{
                  {1, nullptr, db::Decimal{10000, 2}, db::Decimal{0, 2}},
                  {2, 1, db::Decimal{-4000, 2}, db::Decimal{-4000, 2}}}));
    EXPECT_EQ(rows("SELECT NUMSUB, NUMSUBA, VADEM, ANULA, NUMLIQ FROM DESSUB WHERE PKEMP = ? "
                   "ORDER BY NUMSUB",
                   {reversed}),
              (std::vector<std::vector<db::Value>>{
                  {1, nullptr, db::Decimal{10000, 2}, db::Decimal{0, 2}, 1},
                  {2, 1, db::Decimal{-4000, 2}, db::Decimal{-4000, 2}, 2}}));
    auto order = scalar("SELECT ORDPG FROM SUBORD WHERE PKEMP = ? AND NUMSUB = 2", {reversed});
    EXPECT_EQ(
        scalar("SELECT VALOR FROM ORDPAG WHERE ORDPG = ? AND COMP = 'S'", {order}).asCurrency(),
        money("-40.00"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SUBORD WHERE PKEMP = ?", {keys[0]}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ORDPAG WHERE EMPRESA = 2"), 2);
    expectSituation(2, sit("60.00", "60.00", "60.00"));
    expectSituation(1, sit("100.00", "100.00", "100.00"));
  }
}

// A month run again from a changed file leaves the books a first run with that file would
// leave, whichever way the paid amount moved: from a payment to a reversal, from a reversal to
// a payment or to nothing, or from one reversed commitment to another. January pays 100 and
// February 50 on an allocation; March's reversal of 40 takes February's commitment, one of 70
// January's.
struct ChangedPayment {
  const char* first;
  const char* second;
  // Committed, liquidated and paid of January's, February's and March's commitments.
  std::vector<Situation> expected;
};

void PrintTo(const ChangedPayment& c, std::ostream* out) {
  *out << c.first << " then " << c.second;
}

class ChangedReRun : public CommitmentBooking,
                     public ::testing::WithParamInterface<ChangedPayment> {};

TEST_P(ChangedReRun, LeavesTheBooksOfAFirstRunWithTheNewFile) {
  const ChangedPayment& c = GetParam();
  ficha = extraAllocation();
  book("EX", ficha, 1, "100.00", "100.00", "100.00", "");
  book("EX", ficha, 2, "50.00", "50.00", "50.00", "");
  book("EX", ficha, 3, c.first, c.first, c.first, "");
  book("EX", ficha, 3, c.second, c.second, c.second, "");
  std::vector<Situation> found;
  for (auto& r : rows("SELECT EXTRACT(MONTH FROM D.DATAE), SUM(S.VADEM), SUM(S.VALIQ), "
                      "SUM(S.VAPAG) FROM CALCULA_SITUACAO(?) S JOIN DESPES D ON D.PKEMP = "
                      "S.PKEMP WHERE S.FICHA = ? GROUP BY 1 ORDER BY 1",
                      {monthEndDate(3), std::stoll(ficha)}))
    found.push_back({r[1].asCurrency(), r[2].asCurrency(), r[3].asCurrency()});
  EXPECT_EQ(found, c.expected);
  // Every order with money, or paid, pays exactly the installments it is linked to, and its
  // movements carry no other amount.
  EXPECT_EQ(count("SELECT COUNT(*) FROM ORDPAG O WHERE O.EMPRESA = 2 AND (O.VALOR <> 0 OR "
                  "O.COMP = 'S') AND O.VALOR IS DISTINCT FROM (SELECT SUM(S.VADEM) FROM SUBORD "
                  "L JOIN DESSUB S ON S.PKEMP = L.PKEMP AND S.NUMSUB = L.NUMSUB WHERE L.ORDPG = "
                  "O.ORDPG)"),
            0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM CHEQORD C JOIN ORDPAG O ON O.ORDPG = C.ORDPG WHERE "
                  "O.EMPRESA = 2 AND C.VALOR <> 0 AND C.VALOR <> O.VALOR"),
            0);
  EXPECT_TRUE(messageTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedReRun,
    ::testing::Values(
        ChangedPayment{"-40.00",
                       "30.00",
                       {sit("100", "100", "100"), sit("50", "50", "50"), sit("30", "30", "30")}},
        ChangedPayment{"30.00",
                       "-40.00",
                       {sit("100", "100", "100"), sit("50", "10", "10"), sit("-40", "0", "0")}},
        ChangedPayment{"-40.00",
                       "-70.00",
                       {sit("100", "30", "30"), sit("50", "50", "50"), sit("-70", "0", "0")}},
        ChangedPayment{"-70.00",
                       "-40.00",
                       {sit("100", "100", "100"), sit("50", "10", "10"), sit("-40", "0", "0")}},
        ChangedPayment{"-40.00",
                       "0.00",
                       {sit("100", "100", "100"), sit("50", "50", "50"), sit("0", "0", "0")}},
        ChangedPayment{"-40.00",
                       "-40.00",
                       {sit("100", "100", "100"), sit("50", "10", "10"), sit("-40", "0", "0")}}));

TEST_F(CommitmentBooking, AnOrderKeepsOneMovementWithTheAmount) {
  book("OR", ficha, 1, "500.00", "300.00", "200.00");
  Booked b = expectBooked(1, "500.00", "300.00", "200.00");
  for (int i = 0; i < 2; ++i)
    db_->execute(
        "INSERT INTO CHEQORD (CHEQORD, ORDPG, COMP, CONTA, CHEQN, DTLAN, VALOR) VALUES "
        "(0, ?, 'S', '5001-7', 'X', '2018-01-31', 10)",
        {b.ordpg});
  book("OR", ficha, 1, "500.00", "300.00", "250.00");
  expectBooked(1, "500.00", "300.00", "250.00");
  EXPECT_EQ(
      rows("SELECT CHEQN, VALOR, CONTAD FROM CHEQORD WHERE ORDPG = ? ORDER BY CHEQORD", {b.ordpg}),
      (std::vector<std::vector<db::Value>>{{"000000", db::Decimal{25000, 2}, kDetail},
                                           {"2", db::Decimal{0, 2}, kDetail},
                                           {"3", db::Decimal{0, 2}, kDetail}}));
  expectSituation(1, sit("500.00", "300.00", "250.00"));
}

// Re-running January after February annulled its liquidation: the liquidation may not fall
// below the annulled 300.00 (TU_VIEWLIQ), the rest of the booking goes on.
class RefusedLiquidation : public CommitmentBooking {
 protected:
  void SetUp() override {
    CommitmentBooking::SetUp();
    book("OR", ficha, 1, "500.00", "300.00", "200.00");
    january = expectBooked(1, "500.00", "300.00", "200.00");
    annul(ficha, january.pkemp, 2, sit("500.00", "300.00", "200.00"));
    ASSERT_TRUE(messageTexts().empty());
  }
  std::string m2() {
    return "Atenção:<ERRO AO GERAR A LIQUIDAÇÃO PARA A FICHA " + ficha + "> \rNº EMPENHO: " +
           scalar("SELECT NEMPG FROM DESPES WHERE PKEMP = ?", {january.pkemp}).asText() +
           "   (PKEMP: " + std::to_string(january.pkemp) +
           ")\rVALOR ATUAL DO EMPENHO:      500,00\rVALOR LIQUIDADO A INCORPORAR:100,00\r" + kTail +
           " \r";
  }
  Booked january;
};

TEST_F(RefusedLiquidation, ShowsM2AndBooksTheRest) {
  book("OR", ficha, 1, "500.00", "100.00", "100.00");
  auto texts = messageTexts();
  ASSERT_EQ(texts.size(), 3u);
  // The zeroing and the write of the liquidation, each shown as the database said it.
  EXPECT_TRUE(texts[0].starts_with("exception 1\n-VALOR_MENOR_ANULADO"));
  EXPECT_TRUE(texts[1].starts_with("exception 1\n-VALOR_MENOR_ANULADO"));
  EXPECT_EQ(texts[2].substr(0, m2().size()), m2());
  EXPECT_NE(texts[2].find("VALOR_MENOR_ANULADO"), std::string::npos);
  EXPECT_EQ(scalar("SELECT VADEM FROM DESLIQ WHERE PKEMP = ? AND NUMSUB = 1", {january.pkemp})
                .asCurrency(),
            money("300.00"));
  EXPECT_EQ(scalar("SELECT VALOR FROM ORDPAG WHERE ORDPG = ? AND COMP = 'S'", {january.ordpg})
                .asCurrency(),
            money("100.00"));
  expectSituation(1, sit("500.00", "300.00", "100.00"));
}

// The database is blocked for maintenance (BLOQBANCO) while M2 is open: the installment is
// refused, M3 and M4 follow and no order is written.
TEST_F(RefusedLiquidation, ARefusedInstallmentEndsTheBookingWithoutOrder) {
  auto orders = rows("SELECT * FROM ORDPAG ORDER BY ORDPG");
  watch.whileShown = [this](const ui::Message& m) {
    if (m.text.starts_with("Atenção:<ERRO AO GERAR A LIQUIDAÇÃO"))
      db_->execute("UPDATE CADCLI SET BLOQBANCO = 'S'");
  };
  book("OR", ficha, 1, "500.00", "100.00", "100.00");
  db_->execute("UPDATE CADCLI SET BLOQBANCO = 'N'");
  auto texts = messageTexts();
  ASSERT_EQ(texts.size(), 5u);
  std::string nempg = scalar("SELECT NEMPG FROM DESPES WHERE PKEMP = ?", {january.pkemp}).asText();
  std::string m3 = "Atenção:<ERRO AO GERAR A PARCELA DE PAGAMENTO PARA A FICHA " + ficha +
                   "> \rNº EMPENHO: " + nempg + "   (PKEMP: " + std::to_string(january.pkemp) +
                   ")\rSALDO DA LIQUIDAÇÃO PARA PARCELAR:      100,00\rVALOR PAGO A "
                   "INCORPORAR:100,00\r" +
                   kTail + "\r";
  EXPECT_EQ(texts[3].substr(0, m3.size()), m3);
  EXPECT_NE(texts[3].find("BANCO_BLOQUEADO"), std::string::npos);
  EXPECT_EQ(texts[4],
            "Atenção: O Erro ocorrido impossibilitou a geraçao do Empenho para os "
            "Seguintes Dados Ficha:" +
                ficha + " Data:31/01/2018 CATEC:3.3.90.39.99 Valor:100,00 ");
  // January's order was reopened and is left as it was otherwise.
  auto after = rows("SELECT * FROM ORDPAG ORDER BY ORDPG");
  ASSERT_EQ(after.size(), orders.size());
  EXPECT_EQ(scalar("SELECT COMP FROM ORDPAG WHERE ORDPG = ?", {january.ordpg}).asText(), "N");
  EXPECT_EQ(scalar("SELECT VALOR FROM ORDPAG WHERE ORDPG = ?", {january.ordpg}).asCurrency(),
            money("200.00"));
  expectSituation(1, sit("500.00", "300.00", "0.00"));
}

// An order typed at the city hall took the number the generator gives next: the order is
// refused (M5) and the booking ends without link, movement or paid mark.
TEST_F(CommitmentBooking, ARefusedOrderEndsTheBooking) {
  db_->execute(
      "INSERT INTO ORDPAG (ORDPG, CODIF, EMPRESA, DATAE, VALOR, COMP) VALUES "
      "(GEN_ID(GEN_ORDPAG, 0) + 1, 2, 1, '2018-02-10', 75, 'N')");
  auto before = cityHallRows();
  book("OR", ficha, 1, "500.00", "300.00", "200.00");
  auto texts = messageTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("PK_ORDPAG"), std::string::npos);
  EXPECT_EQ(texts[1], "Atenção:<ERRO NA ORDEM   > \rVALOR PAGO:    200,00");
  auto keys = monthCommitments(1);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(count("SELECT COUNT(*) FROM SUBORD WHERE PKEMP = ?", {keys[0]}), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM ORDPAG WHERE EMPRESA = 2"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM CHEQORD WHERE CONTA = ?", {kAccount}), 0);
  EXPECT_EQ(cityHallRows(), before);
  expectSituation(1, sit("500.00", "300.00", "0.00"));
}

// An allocation of the city hall's own company, locked up to 31/01 (TRAVA): M1, nothing written.
TEST_F(CommitmentBooking, ARefusedCommitmentShowsM1AndWritesNothing) {
  auto before = bookingRows();
  ficha = "2";
  auto balance = scalar("SELECT SATUA FROM DESDIS WHERE FICHA = 2").asCurrency();
  book("OR", ficha, 1, "500.00", "300.00", "200.00");
  auto texts = messageTexts();
  ASSERT_GE(texts.size(), 1u);
  std::string m1 = "Atenção:<ERRO FICHA     2> \rSALDO ATUAL FICHA:      " +
                   text::formatFloat("#,0.00", balance) +
                   "\rVALOR EMPENHADO ACUMULADO A INCORPORAR:500,00\r" + kTail + "\r";
  EXPECT_EQ(texts.back(), m1);
  EXPECT_NE(texts.front().find("DATA_TRAVADA"), std::string::npos);
  EXPECT_EQ(bookingRows(), before);
}

// An allocation the city hall does not have: M6 (caption "Atencao", warning), then the
// commitment is refused and nothing is written.
TEST_F(CommitmentBooking, AMissingAllocationIsReportedBeforeTheCommitmentIsRefused) {
  auto before = bookingRows();
  ficha = "999999";
  book("EX", ficha, 1, "0.00", "0.00", "10.00", "");
  auto shown = watch.messages();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "Ficha Extra não encontrada! FICHA 999999");
  EXPECT_EQ(shown[0].caption, "Atencao");
  EXPECT_EQ(shown[0].icon, ui::Icon::Warning);
  EXPECT_TRUE(
      shown.back().text.starts_with("Atenção:<ERRO FICHA     999999> \rSALDO ATUAL "
                                    "FICHA:      0,00\rVALOR EMPENHADO ACUMULADO A "
                                    "INCORPORAR:10,00\r"));
  EXPECT_EQ(bookingRows(), before);
}

TEST_F(CommitmentBooking, ADetailCodeOfZeroIsWrittenAsNone) {
  incorporation::GERAEMPENHOBAIXA(session->context(), "OR", ficha, kAccount, money("5.00"),
                                  money("5.00"), money("5.00"), monthEnd(1), kSupplier, 0,
                                  kCategory);
  auto order = scalar("SELECT ORDPG FROM SUBORD WHERE PKEMP = ?", {monthCommitments(1).at(0)});
  auto movement = *db_->queryOne("SELECT CONTAD, VALOR FROM CHEQORD WHERE ORDPG = ?", {order});
  EXPECT_TRUE(movement[0].isNull());
  EXPECT_EQ(movement[1].asCurrency(), money("5.00"));
}

// A database exception that escapes a statement undoes the whole call, the lift of the lock
// included, before it reaches the run.
TEST_F(CommitmentBooking, AnEscapingErrorUndoesTheWholeCall) {
  book("OR", ficha, 1, "500.00", "300.00", "200.00");
  auto before = bookingRows();
  auto locks = rows("SELECT * FROM TABEMPRESA ORDER BY EMPRESA");
  db_->execute("UPDATE CADCLI SET BLOQBANCO = 'S'");
  EXPECT_THROW(book("OR", ficha, 1, "600.00", "300.00", "200.00"), db::Error);
  db_->execute("UPDATE CADCLI SET BLOQBANCO = 'N'");
  EXPECT_EQ(bookingRows(), before);
  EXPECT_EQ(rows("SELECT * FROM TABEMPRESA ORDER BY EMPRESA"), locks);
}

}  // namespace
}  // namespace incorpora::testing
