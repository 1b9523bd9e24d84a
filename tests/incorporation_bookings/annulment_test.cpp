/*
 * Tests the annulment of earlier commitments, through the fixture's annul helper and through
 * EarlierCommitments directly in annulAtMarch. A commitment booked in January with three balances
 * is annulled at a month's end. The tests check the 'AN' row in DESPES, installment 2 in DESSUB,
 * DESLIQ and SUBORD, and the compensating order and movements in ORDPAG and CHEQORD. Re-runs must
 * rewrite the same rows rather than add new ones. Writes the database refuses, through test
 * triggers or a taken order number, are reported in message boxes while the rest of the annulment
 * is still written. Several tests also bound the number of statements an annulment runs.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "../dataset/dataset_builder.h"
#include "booking_fixture.h"
#include "incorporation/budget/earlier_commitments.h"
#include "platform/db/statement_counts.h"

namespace incorpora::testing {
namespace {

// Builds a Situation from three decimal strings, in the same order as the book and annul helpers
// take them.
Situation sit(const char* e, const char* l, const char* p) {
  return {money(e), money(l), money(p)};
}

// January's booking of an allocation, annulled at the end of February with its balances on the
// day before.
class Annulment : public BookingTest {
 protected:
  // Finds the original 'OR' commitment booked on 31 January for the allocation, the one the
  // annulments point back to through PKEMPA.
  std::int64_t january(const std::string& ficha) {
    return scalar(
               "SELECT PKEMP FROM DESPES WHERE FICHA = ? AND DATAE = '2018-01-31' AND TPEM = "
               "'OR'",
               {std::stoll(ficha)})
        .asInt();
  }

  // The columns are taken by index below: 0 is the date, 1 is VADEM and 3 is INCORPORADO. Ordering
  // by date puts earlier months first.
  std::vector<std::vector<db::Value>> annulments(std::int64_t pkemp) {
    return rows(
        "SELECT DATAE, VADEM, ANULA, INCORPORADO, VAPAG FROM DESPES WHERE PKEMPA = ? AND "
        "TPEM = 'AN' ORDER BY DATAE",
        {pkemp});
  }

  // The entity's row of a unit, programme and category, annulling at the end of March.
  void annulAtMarch(const std::string& codlo, const std::string& cfpro, const std::string& catec,
                    int quantas, text::Currency dotac = {}) {
    using dataset::FieldType;
    // A one-row dataset shaped like the entity's file. The link, source and sphere fields are
    // blank, so only unit, programme, category, DOTAC and QUANTAS take part.
    dataset::Dataset row = makeDataset(
        {field("CODLO", FieldType::String, 6), field("CFPRO", FieldType::String, 21),
         field("CATEC", FieldType::String, 21), field("VINGRUPO", FieldType::String, 3),
         field("VINCODIGO", FieldType::String, 3), field("FONGRUPO", FieldType::String, 4),
         field("FONCODIGO", FieldType::String, 4), field("ESFERA", FieldType::String, 2),
         field("DOTAC", FieldType::Fixed, 14, 2), field("QUANTAS", FieldType::Integer)},
        {{codlo, cfpro, catec, "", "", "", "", "", dotac, quantas}});
    // The run's settings give the account, supplier and detail used for the orders and movements
    // the annulment writes.
    incorporation::RunContext run;
    run.MonthEndText = monthEnd(3);
    run.entity = incorporation::EntityCode{2};
    run.settings.CONTA = kAccount;
    run.settings.CODIF = std::to_string(kSupplier);
    run.settings.CONTAD = kDetail;
    // The same context and run are passed both to the constructor and to annul.
    incorporation::EarlierCommitments(session->context(), run).annul(session->context(), run, row);
  }
};

struct Balances {
  const char* e;
  const char* l;
  const char* p;
};

TEST_F(Annulment, AnnulsEveryOpenBalanceOnTheMonthsLastDay) {
  // Four balance mixes: partly paid, liquidated but unpaid, only committed, and liquidated fully
  // paid. They drive which DESSUB, ORDPAG and DESLIQ rows are expected.
  const std::vector<Balances> cases = {{"500.00", "300.00", "200.00"},
                                       {"500.00", "300.00", "0.00"},
                                       {"500.00", "0.00", "0.00"},
                                       {"500.00", "300.00", "300.00"}};
  auto allocations = budgetAllocations();
  ASSERT_GE(allocations.size(), cases.size());
  // Snapshot of the city hall's own rows, which no annulment may touch.
  auto before = cityHallRows();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Balances& c = cases[i];
    const std::string& ficha = allocations[i];
    SCOPED_TRACE(std::string(c.e) + "/" + c.l + "/" + c.p);
    book("OR", ficha, 1, c.e, c.l, c.p);
    std::int64_t pkemp = january(ficha);
    Situation open = sit(c.e, c.l, c.p);
    // The second pass shows that a re-run of the same month gives the same state.
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(run);
      annul(ficha, pkemp, 2, open);
      EXPECT_EQ(situation(ficha, monthEndDate(2)), sit("0.00", "0.00", "0.00"));
      EXPECT_EQ(ownSums(ficha, monthEndDate(2)), sit("0.00", "0.00", "0.00"));
      // The day before the annulment date still shows the full open balances, so the annulment is
      // dated on the month's last day only.
      text::Date dayBefore{2018, 2, 27};
      EXPECT_EQ(situation(ficha, dayBefore), open);
      EXPECT_EQ(ownSums(ficha, dayBefore), open);
      auto an = annulments(pkemp);
      ASSERT_EQ(an.size(), 1u);
      EXPECT_EQ(an[0][0].asDate(), monthEndDate(2));
      // The annulment's VADEM is the negated committed amount, for example -500.00.
      EXPECT_EQ(an[0][1].asCurrency(), -money(c.e));
      // INCORPORADO is "A" on the annulment row.
      EXPECT_EQ(an[0][3].asText(), "A");
      bool paid = !money(c.p).isZero();
      bool liquidated = !money(c.l).isZero();
      // A paid amount is undone by installment 2, which annuls installment 1 with the negated paid
      // value on 28 February.
      EXPECT_EQ(count("SELECT COUNT(*) FROM DESSUB WHERE PKEMP = ? AND NUMSUB = 2 AND NUMSUBA = 1 "
                      "AND VADEM = ? AND DATAE = '2018-02-28'",
                      {pkemp, -money(c.p)}),
                paid ? 1 : 0);
      // The same paid amount also appears as a compensating order, COMP 'S', paid on that day.
      EXPECT_EQ(count("SELECT COUNT(*) FROM ORDPAG O JOIN SUBORD L ON L.ORDPG = O.ORDPG WHERE "
                      "L.PKEMP = ? AND L.NUMSUB = 2 AND O.VALOR = ? AND O.COMP = 'S' AND O.DTPAG "
                      "= '2018-02-28'",
                      {pkemp, -money(c.p)}),
                paid ? 1 : 0);
      EXPECT_EQ(count("SELECT COUNT(*) FROM DESLIQ WHERE PKEMP = ? AND NUMSUB = 2 AND NUMSUBA = 1 "
                      "AND VADEM = ?",
                      {pkemp, -money(c.l)}),
                liquidated ? 1 : 0);
      // Liquidated but unpaid: installment 1's VADEM is expected to read as a default Currency,
      // that is zero.
      if (!paid && liquidated) {
        EXPECT_EQ(
            scalar("SELECT VADEM FROM DESSUB WHERE PKEMP = ? AND NUMSUB = 1", {pkemp}).asCurrency(),
            Currency());
      }
    }
    // A third run must leave every booking row unchanged.
    auto identical = bookingRows();
    annul(ficha, pkemp, 2, open);
    EXPECT_EQ(bookingRows(), identical);
  }
  EXPECT_TRUE(messageTexts().empty());
  EXPECT_EQ(cityHallRows(), before);
}

// February incorporated again after March: March's annulment loses its amount, and each month
// keeps one annulment of the commitment.
TEST_F(Annulment, ReRunningAnEarlierMonthZeroesLaterAnnulments) {
  std::string ficha = budgetAllocation();
  book("OR", ficha, 1, "500.00", "300.00", "200.00");
  std::int64_t pkemp = january(ficha);
  Situation open = sit("500.00", "300.00", "200.00");
  annul(ficha, pkemp, 3, open);
  annul(ficha, pkemp, 2, open);
  auto an = annulments(pkemp);
  ASSERT_EQ(an.size(), 2u);
  EXPECT_EQ(an[0][1].asCurrency(), money("-500.00"));
  EXPECT_EQ(an[1][0].asDate(), monthEndDate(3));
  EXPECT_EQ(an[1][1].asCurrency(), Currency());
}

// An order typed at the city hall took the generator's next number: the payment annulment stops
// at its order (A5), the liquidation and the commitment are still annulled.
TEST_F(Annulment, ARefusedOrderStopsOnlyThePaymentAnnulment) {
  std::string ficha = budgetAllocation();
  book("OR", ficha, 1, "500.00", "300.00", "200.00");
  std::int64_t pkemp = january(ficha);
  // Takes the generator's next value without advancing it, so the order the annulment inserts
  // collides on PK_ORDPAG.
  db_->execute(
      "INSERT INTO ORDPAG (ORDPG, CODIF, EMPRESA, DATAE, VALOR, COMP) VALUES "
      "(GEN_ID(GEN_ORDPAG, 0) + 1, 2, 1, '2018-02-10', 75, 'N')");
  annul(ficha, pkemp, 2, sit("500.00", "300.00", "200.00"));
  auto texts = messageTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("PK_ORDPAG"), std::string::npos);
  // The first box is the database's key error, and the second names the order and the paid 200,00.
  EXPECT_EQ(texts[1], "Atenção:<ERRO NA ORDEM   > \rVALOR PAGO:    200,00");
  EXPECT_EQ(count("SELECT COUNT(*) FROM SUBORD WHERE PKEMP = ? AND NUMSUB = 2", {pkemp}), 0);
  // Only the payment annulment is skipped: 200.00 stays paid while committed and liquidated drop
  // to zero.
  EXPECT_EQ(situation(ficha, monthEndDate(2)), sit("0.00", "0.00", "200.00"));
}

// Annulled under an allocation the city hall does not have: the order (no company) and the
// annulment commitment are refused with A5 and A4; the installment and the liquidation are
// still annulled.
TEST_F(Annulment, RefusedWritesAreReportedAndTheRestGoesOn) {
  std::string ficha = budgetAllocation();
  book("OR", ficha, 1, "500.00", "300.00", "200.00");
  std::int64_t pkemp = january(ficha);
  // 999999 is passed as the FICHA, an allocation the city hall lacks.
  annul("999999", pkemp, 2, sit("500.00", "300.00", "200.00"));
  auto texts = messageTexts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_NE(
      std::find(texts.begin(), texts.end(), "Atenção:<ERRO NA ORDEM   > \rVALOR PAGO:    200,00"),
      texts.end());
  std::string nempg = scalar("SELECT NEMPG FROM DESPES WHERE PKEMP = ?", {pkemp}).asText();
  // The last box gives the commitment number, its PKEMP and the amount it failed to annul.
  EXPECT_EQ(texts.back(),
            "Atenção:<ERRO FICHA   999999> \rNº EMPENHO: " + nempg +
                "   (PKEMP: " + std::to_string(pkemp) +
                ")\rVALOR PARA ANULAR:    -500,00\rAtenção: Verifique no final da incorporação "
                "quais fichas ficaram com divergencias! Caso houve alguma suplementação que o "
                "programa não pode efetuar automaticamente, essa suplementação será mostrada no "
                "final da incorporação! Cadastre essas suplementações e reincorpore!");
  // No annulment row is written because the annulling commitment was refused.
  EXPECT_TRUE(annulments(pkemp).empty());
  // Only the liquidation is undone: 500.00 committed and 200.00 paid remain.
  EXPECT_EQ(situation(ficha, monthEndDate(2)), sit("500.00", "0.00", "200.00"));
}

}  // namespace
}  // namespace incorpora::testing

namespace incorpora::testing {
namespace {

// An allocation alone in its unit, programme and category (QUANTAS 0 or 1) with two open
// commitments: the several-matches box is shown, and both are annulled.
TEST_F(Annulment, TwoOpenCommitmentsOfALoneAllocationShowTheBoxAndAreBothAnnulled) {
  const std::string ficha = budgetAllocation();
  book("OR", ficha, 1, "500.00", "0.00", "0.00");
  book("OR", ficha, 2, "300.00", "0.00", "0.00");
  auto allocation = rows("SELECT CODLO, CFPRO FROM DESDIS WHERE FICHA = ?", {std::stoll(ficha)});
  // QUANTAS 0 and 1 are both treated as a lone allocation, so each value is run against the same
  // two open commitments.
  for (int quantas : {0, 1}) {
    SCOPED_TRACE(quantas);
    // Clears the recorded messages so each pass counts only its own box.
    watch = WatchingUi();
    annulAtMarch(allocation[0][0].asText(), allocation[0][1].asText(), kCategory, quantas);
    EXPECT_EQ(messageTexts(),
              std::vector<std::string>{
                  "Mais de uma Ficha com as mesmas caractericas encontrada na Prefeitura!\rLOCAL:" +
                  allocation[0][0].asText() + "\rFUNCIONAL:" + allocation[0][1].asText() +
                  "\rCATEGORIA:" + kCategory +
                  "\rSOLUÇÃO: Na Entidade: 2 da base da Prefeitura existem 2 fichas com as mesmas "
                  "caracteristicas. Ajuste estas fichas de acordo com a entidade que está sendo "
                  "incorporada. Possivelmente aconteceu alguma alteração de dados na ficha, ou na "
                  "base da Prefeitura ou na base Incorporada. \r\rSe esse problema não for "
                  "corrigido poderá causar diferenças na incorporação, ou gerar anulação de "
                  "empenho na ficha errada!!!"});
    // Both commitments, 500.00 and 300.00, are annulled despite the box.
    EXPECT_EQ(situation(ficha, monthEndDate(3)), sit("0.00", "0.00", "0.00"));
  }
}

// A lone row annuls its own class's open commitments only: not another category's, not another
// allocation's; trailing blanks in the file's texts do not count, as in the database.
TEST_F(Annulment, ALoneRowAnnulsOnlyItsOwnClass) {
  const auto allocations = budgetAllocations();
  ASSERT_GE(allocations.size(), 2u);
  const std::string& mine = allocations[0];
  const std::string& other = allocations[1];
  book("OR", mine, 1, "500.00", "0.00", "0.00");
  // A second commitment of the same allocation under category 3.3.90.30.99, outside the row's
  // class.
  book("OR", mine, 2, "70.00", "0.00", "0.00", "3.3.90.30.99");
  book("OR", other, 2, "300.00", "0.00", "0.00");
  auto allocation = rows("SELECT CODLO, CFPRO FROM DESDIS WHERE FICHA = ?", {std::stoll(mine)});
  // The unit and programme carry trailing blanks, and the row must still find its allocation.
  annulAtMarch(allocation[0][0].asText() + " ", allocation[0][1].asText() + "  ", kCategory, 1);
  EXPECT_TRUE(messageTexts().empty());
  // The kCategory commitments sum to zero once the annulment is added.
  EXPECT_EQ(scalar("SELECT COALESCE(SUM(VADEM), 0) FROM DESPES WHERE FICHA = ? AND CATEC = ?",
                   {std::stoll(mine), kCategory})
                .asCurrency(),
            money("0.00"));
  // The 70.00 of the other category is left open.
  EXPECT_EQ(scalar("SELECT COALESCE(SUM(VADEM), 0) FROM DESPES WHERE FICHA = ?", {std::stoll(mine)})
                .asCurrency(),
            money("70.00"));
  EXPECT_EQ(situation(other, monthEndDate(3)), sit("300.00", "0.00", "0.00"));
}

// A row whose class several allocations share (QUANTAS above 1) annuls the open commitments of
// the allocation its search finds, each of them, and leaves the other allocation's alone.
TEST_F(Annulment, ARowOfASharedClassAnnulsTheOpenCommitmentsOfTheAllocationFound) {
  const auto allocations = budgetAllocations();
  ASSERT_GE(allocations.size(), 2u);
  const std::int64_t mine = std::stoll(allocations[0]), other = std::stoll(allocations[1]);
  // Gives the second allocation the first one's unit and programme, so both share one class and
  // only the budget can tell them apart.
  db_->execute(
      "UPDATE DESDIS D SET CODLO = (SELECT CODLO FROM DESDIS WHERE FICHA = ?), CFPRO = (SELECT "
      "CFPRO FROM DESDIS WHERE FICHA = ?) WHERE FICHA = ?",
      {mine, mine, other});
  // The budget is the DESORC value when a row exists, otherwise the allocation's own DOTAC.
  const char* budget =
      "SELECT COALESCE((SELECT O.DOTAC FROM DESORC O WHERE O.FICHA = F.FICHA), "
      "F.DOTAC) FROM DESDIS F WHERE F.FICHA = ?";
  const text::Currency dotac = scalar(budget, {mine}).asCurrency();
  ASSERT_NE(scalar(budget, {other}).asCurrency(), dotac) << "the budget tells them apart";
  book("OR", allocations[0], 1, "500.00", "0.00", "0.00");
  book("OR", allocations[0], 2, "300.00", "0.00", "0.00");
  book("OR", allocations[1], 2, "200.00", "0.00", "0.00");
  auto allocation = rows("SELECT CODLO, CFPRO FROM DESDIS WHERE FICHA = ?", {mine});
  // QUANTAS 2 with the first allocation's budget makes the search pick that allocation.
  annulAtMarch(allocation[0][0].asText(), allocation[0][1].asText(), kCategory, 2, dotac);
  EXPECT_TRUE(messageTexts().empty());
  EXPECT_EQ(situation(allocations[0], monthEndDate(3)), sit("0.00", "0.00", "0.00"));
  // The January commitment gets exactly one annulment.
  EXPECT_EQ(annulments(january(allocations[0])).size(), 1u);
  // The other allocation's 200.00 commitment is left open.
  EXPECT_EQ(situation(allocations[1], monthEndDate(3)), sit("200.00", "0.00", "0.00"));
}

}  // namespace
}  // namespace incorpora::testing

namespace incorpora::testing {
namespace {

// An annulment and its re-run, the lift and restore of the entity's lock included, stay within
// twelve statements: one read, one write per row, no savepoints.
TEST_F(Annulment, AnAnnulmentRunsAtMostTwelveStatements) {
  std::string ficha = budgetAllocation();
  book("OR", ficha, 1, "500.00", "300.00", "200.00");
  std::int64_t pkemp = january(ficha);
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    // Both counters are read before each run, so the limits apply per run.
    auto before = db::statement_counts::total();
    auto savepoints = db::statement_counts::containing("SAVEPOINT");
    annul(ficha, pkemp, 2, sit("500.00", "300.00", "200.00"));
    // Twelve statements per run cover the lock's lift and restore and one read and one write per
    // row.
    EXPECT_LE(db::statement_counts::total() - before, 12u);
    // No SAVEPOINT statement is issued during the run.
    EXPECT_EQ(db::statement_counts::containing("SAVEPOINT"), savepoints);
  }
  EXPECT_TRUE(messageTexts().empty());
}

// Each annulling installment the database refuses is shown with the database's words after its
// box; the other annulments are still written. A first installment already at 0 is not
// written again.
TEST_F(Annulment, ARefusedAnnullingInstallmentIsShownAndTheOthersAreWritten) {
  struct Case {
    const char* name;
    Balances open;
    const char* unpaid;   // the first installment's amount set at the city hall, if any
    const char* refused;  // the trigger's condition
    Situation left;       // at the end of February
    // The box start, where % is replaced by the FICHA. For a refused first installment that
    // already stands at 0, no box is expected.
    const char* box;      // nullptr: none
  };
  // Each case uses its own allocation, so one case's rows cannot affect the next.
  const std::vector<Case> cases = {
      {"payment",
       {"500.00", "300.00", "200.00"},
       nullptr,
       "NEW.NUMSUB = 2 AND NEW.DATAE = '2018-02-28'",
       sit("0.00", "0.00", "200.00"),
       "Atenção:<ERRO FICHA   %> 3.3.90.39.99\rVALOR PARA ANULAR DE PAGAMENTOS :    -200,00\r"},
      {"unpaid installment",
       {"500.00", "300.00", "0.00"},
       "100.00",
       "NEW.NUMSUB = 1",
       sit("0.00", "0.00", "0.00"),
       "Atenção:<ERRO FICHA   %> \rVALOR PARA ZERAR DA PARCELA :    -300,00\r"},
      {"unpaid installment at 0",
       {"500.00", "300.00", "0.00"},
       nullptr,
       "NEW.NUMSUB = 1",
       sit("0.00", "0.00", "0.00"),
       nullptr},
  };
  auto allocations = budgetAllocations();
  ASSERT_GE(allocations.size(), cases.size());
  db_->execute("CREATE EXCEPTION TESTE_RECUSA 'recusado'");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string& ficha = allocations[i];
    book("OR", ficha, 1, c.open.e, c.open.l, c.open.p);
    std::int64_t pkemp = january(ficha);
    if (c.unpaid) {
      // The company lock is lifted to set installment 1's amount, then restored to 31 January as
      // the other cases have it.
      db_->execute("UPDATE TABEMPRESA SET TRAVA = NULL WHERE EMPRESA = 2");
      db_->execute("UPDATE DESSUB SET VADEM = ? WHERE PKEMP = ? AND NUMSUB = 1",
                   {money(c.unpaid), pkemp});
      db_->execute("UPDATE TABEMPRESA SET TRAVA = '2018-01-31' WHERE EMPRESA = 2");
    }
    // The trigger raises TESTE_RECUSA when the case's condition holds, refusing just that
    // installment write.
    db_->execute(std::string("CREATE OR ALTER TRIGGER TESTE_RECUSA FOR DESSUB BEFORE INSERT OR "
                             "UPDATE AS BEGIN IF (") +
                 c.refused + ") THEN EXCEPTION TESTE_RECUSA; END");
    // A new session is built after the trigger is created and before annulling.
    session = std::make_unique<BookingSession>(watch, folder);
    watch = WatchingUi();
    annul(ficha, pkemp, 2, sit(c.open.e, c.open.l, c.open.p));
    // Drops the trigger so the next case's booking is not refused.
    db_->execute("DROP TRIGGER TESTE_RECUSA");
    auto texts = messageTexts();
    EXPECT_EQ(situation(ficha, monthEndDate(2)), c.left);
    // The commitment's annulment row is still written in every case.
    EXPECT_EQ(annulments(pkemp).size(), 1u);
    if (!c.box) {
      EXPECT_TRUE(texts.empty());
      continue;
    }
    ASSERT_EQ(texts.size(), 1u);
    std::string box = c.box;
    box.replace(box.find('%'), 1, ficha);
    // The box is followed by kTail, a CR, and then the text of the database's exception.
    EXPECT_TRUE(texts[0].starts_with(box + kTail + "\r")) << texts[0];
    EXPECT_NE(texts[0].find("recusado"), std::string::npos);
  }
}

// The liquidation's refusal is shown as the database said it, then in its box.
TEST_F(Annulment, ARefusedLiquidationAnnulmentShowsTheDatabasesWordsThenItsBox) {
  std::string ficha = budgetAllocation();
  book("OR", ficha, 1, "500.00", "300.00", "200.00");
  std::int64_t pkemp = january(ficha);
  db_->execute("CREATE EXCEPTION TESTE_RECUSA 'recusado'");
  // The refusal hits only the liquidation annulment, installment 2 in DESLIQ.
  db_->execute(
      "CREATE TRIGGER TESTE_RECUSA FOR DESLIQ BEFORE INSERT OR UPDATE AS BEGIN IF (NEW.NUMSUB = 2) "
      "THEN EXCEPTION TESTE_RECUSA; END");
  session = std::make_unique<BookingSession>(watch, folder);
  annul(ficha, pkemp, 2, sit("500.00", "300.00", "200.00"));
  auto texts = messageTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("recusado"), std::string::npos);
  // The box ends with kTail, a CR, and the very text of the first message.
  EXPECT_TRUE(texts[1].starts_with("Atenção:<ERRO FICHA   " + ficha +
                                   "> 3.3.90.39.99 \rVALOR "
                                   "PARA ANULAR DA LIQUIDAÇÃO :    -300,00\r" +
                                   kTail + "\r" + texts[0]))
      << texts[1];
  // Only the liquidation stays open, at 300.00.
  EXPECT_EQ(situation(ficha, monthEndDate(2)), sit("0.00", "300.00", "0.00"));
}

// Re-runs with other balances rewrite the payment annulment's order and its movements: the
// first carries the amount, one the city hall added after it is zeroed and numbered 2.
TEST_F(Annulment, ReRunsRewriteThePaymentAnnulmentsOrderAndMovements) {
  std::string ficha = budgetAllocation();
  book("OR", ficha, 1, "500.00", "300.00", "200.00");
  std::int64_t pkemp = january(ficha);
  // The payment annulment's order number, read through installment 2's SUBORD link.
  auto order = [&] {
    return scalar("SELECT ORDPG FROM SUBORD WHERE PKEMP = ? AND NUMSUB = 2", {pkemp}).asInt();
  };
  auto movements = [&] {
    return rows("SELECT CHEQN, VALOR FROM CHEQORD WHERE ORDPG = ? ORDER BY CHEQORD", {order()});
  };
  annul(ficha, pkemp, 2, sit("500.00", "300.00", "200.00"));
  std::int64_t first = order();
  // A re-run with a lower paid amount keeps the same order and rewrites its single movement to
  // -150.00.
  annul(ficha, pkemp, 2, sit("500.00", "300.00", "150.00"));
  EXPECT_EQ(order(), first);
  ASSERT_EQ(movements().size(), 1u);
  EXPECT_EQ(movements()[0][1].asCurrency(), money("-150.00"));
  // Adds a second movement to the order, as the city hall might.
  db_->execute(
      "INSERT INTO CHEQORD (CHEQORD, ORDPG, COMP, CONTA, DTLAN, CHEQN, VALOR) VALUES (0, ?, 'N', "
      "?, '2018-02-28', '000000', 10)",
      {first, kAccount});
  annul(ficha, pkemp, 2, sit("500.00", "300.00", "120.00"));
  EXPECT_EQ(order(), first);
  auto rewritten = movements();
  ASSERT_EQ(rewritten.size(), 2u);
  EXPECT_EQ(rewritten[0][1].asCurrency(), money("-120.00"));
  // The re-run keeps the first movement carrying -120.00, while the added movement is zeroed and
  // its CHEQN set to "2".
  EXPECT_EQ(rewritten[1][0].asText(), "2");
  EXPECT_EQ(rewritten[1][1].asCurrency(), Currency());
  EXPECT_EQ(scalar("SELECT VALOR FROM ORDPAG WHERE ORDPG = ? AND COMP = 'S'", {first}).asCurrency(),
            money("-120.00"));
  EXPECT_EQ(scalar("SELECT VAPAG FROM DESSUB WHERE PKEMP = ? AND NUMSUB = 2", {pkemp}).asCurrency(),
            money("-120.00"));
  // Paid falls from 200.00 to 80.00 after the -120.00 annulment.
  EXPECT_EQ(situation(ficha, monthEndDate(2)), sit("0.00", "0.00", "80.00"));
  EXPECT_TRUE(messageTexts().empty());
}

// The city hall linked another paid order to the payment annulment: a re-run reopens both and
// rewrites the latest.
TEST_F(Annulment, AReRunReopensEveryOrderOfThePaymentAnnulmentAndRewritesTheLatest) {
  std::string ficha = budgetAllocation();
  book("OR", ficha, 1, "500.00", "300.00", "200.00");
  std::int64_t pkemp = january(ficha);
  annul(ficha, pkemp, 2, sit("500.00", "300.00", "200.00"));
  std::int64_t first =
      scalar("SELECT ORDPG FROM SUBORD WHERE PKEMP = ? AND NUMSUB = 2", {pkemp}).asInt();
  // Advances the generator, reserving the number for the order added by hand so it cannot collide
  // later.
  std::int64_t added = scalar("SELECT GEN_ID(GEN_ORDPAG, 1) FROM RDB$DATABASE").asInt();
  db_->execute(
      "INSERT INTO ORDPAG (ORDPG, ORDPGSEQ, CODIF, EMPRESA, DATAE, VALOR, COMP, DTPAG) VALUES (?, "
      "0, 1, 2, '2018-02-28', -5, 'S', '2018-02-28')",
      {added});
  // Links the hand-added paid order to installment 2, so the annulment has two orders.
  db_->execute("INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB, COMP) VALUES (?, ?, 2, 'N')",
               {added, pkemp});
  annul(ficha, pkemp, 2, sit("500.00", "300.00", "200.00"));
  // The first order is reopened with COMP 'N'.
  EXPECT_EQ(scalar("SELECT COMP FROM ORDPAG WHERE ORDPG = ?", {first}).asText(), "N");
  auto latest = rows("SELECT COMP, VALOR FROM ORDPAG WHERE ORDPG = ?", {added});
  EXPECT_EQ(latest[0][0].asText(), "S");
  // The latest order is paid again and carries the full -200.00.
  EXPECT_EQ(latest[0][1].asCurrency(), money("-200.00"));
  EXPECT_EQ(situation(ficha, monthEndDate(2)), sit("0.00", "0.00", "0.00"));
}

}  // namespace
}  // namespace incorpora::testing
