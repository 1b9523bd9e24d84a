#include <gtest/gtest.h>

#include <algorithm>

#include "../dataset/dataset_builder.h"
#include "booking_fixture.h"
#include "incorporation/earlier_commitments.h"

namespace incorpora::testing {
namespace {

Situation sit(const char* e, const char* l, const char* p) {
  return {money(e), money(l), money(p)};
}

// January's booking of an allocation, annulled at the end of February with its balances on the
// day before.
class Annulment : public BookingTest {
 protected:
  std::int64_t january(const std::string& ficha) {
    return scalar(
               "SELECT PKEMP FROM DESPES WHERE FICHA = ? AND DATAE = '2018-01-31' AND TPEM = "
               "'OR'",
               {std::stoll(ficha)})
        .asInt();
  }

  std::vector<std::vector<db::Value>> annulments(std::int64_t pkemp) {
    return rows(
        "SELECT DATAE, VADEM, ANULA, INCORPORADO, VAPAG FROM DESPES WHERE PKEMPA = ? AND "
        "TPEM = 'AN' ORDER BY DATAE",
        {pkemp});
  }
};

struct Balances {
  const char* e;
  const char* l;
  const char* p;
};

TEST_F(Annulment, AnnulsEveryOpenBalanceOnTheMonthsLastDay) {
  const std::vector<Balances> cases = {{"500.00", "300.00", "200.00"},
                                       {"500.00", "300.00", "0.00"},
                                       {"500.00", "0.00", "0.00"},
                                       {"500.00", "300.00", "300.00"}};
  auto allocations = budgetAllocations();
  ASSERT_GE(allocations.size(), cases.size());
  auto before = cityHallRows();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Balances& c = cases[i];
    const std::string& ficha = allocations[i];
    SCOPED_TRACE(std::string(c.e) + "/" + c.l + "/" + c.p);
    book("OR", ficha, 1, c.e, c.l, c.p);
    std::int64_t pkemp = january(ficha);
    Situation open = sit(c.e, c.l, c.p);
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(run);
      annul(ficha, pkemp, 2, open);
      EXPECT_EQ(situation(ficha, monthEndDate(2)), sit("0.00", "0.00", "0.00"));
      EXPECT_EQ(ownSums(ficha, monthEndDate(2)), sit("0.00", "0.00", "0.00"));
      text::Date dayBefore{2018, 2, 27};
      EXPECT_EQ(situation(ficha, dayBefore), open);
      EXPECT_EQ(ownSums(ficha, dayBefore), open);
      auto an = annulments(pkemp);
      ASSERT_EQ(an.size(), 1u);
      EXPECT_EQ(an[0][0].asDate(), monthEndDate(2));
      EXPECT_EQ(an[0][1].asCurrency(), -money(c.e));
      EXPECT_EQ(an[0][3].asText(), "A");
      bool paid = !money(c.p).isZero();
      bool liquidated = !money(c.l).isZero();
      EXPECT_EQ(count("SELECT COUNT(*) FROM DESSUB WHERE PKEMP = ? AND NUMSUB = 2 AND NUMSUBA = 1 "
                      "AND VADEM = ? AND DATAE = '2018-02-28'",
                      {pkemp, -money(c.p)}),
                paid ? 1 : 0);
      EXPECT_EQ(count("SELECT COUNT(*) FROM ORDPAG O JOIN SUBORD L ON L.ORDPG = O.ORDPG WHERE "
                      "L.PKEMP = ? AND L.NUMSUB = 2 AND O.VALOR = ? AND O.COMP = 'S' AND O.DTPAG "
                      "= '2018-02-28'",
                      {pkemp, -money(c.p)}),
                paid ? 1 : 0);
      EXPECT_EQ(count("SELECT COUNT(*) FROM DESLIQ WHERE PKEMP = ? AND NUMSUB = 2 AND NUMSUBA = 1 "
                      "AND VADEM = ?",
                      {pkemp, -money(c.l)}),
                liquidated ? 1 : 0);
      if (!paid && liquidated)
        EXPECT_EQ(
            scalar("SELECT VADEM FROM DESSUB WHERE PKEMP = ? AND NUMSUB = 1", {pkemp}).asCurrency(),
            Currency());
    }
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
  db_->execute(
      "INSERT INTO ORDPAG (ORDPG, CODIF, EMPRESA, DATAE, VALOR, COMP) VALUES "
      "(GEN_ID(GEN_ORDPAG, 0) + 1, 2, 1, '2018-02-10', 75, 'N')");
  annul(ficha, pkemp, 2, sit("500.00", "300.00", "200.00"));
  auto texts = messageTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("PK_ORDPAG"), std::string::npos);
  EXPECT_EQ(texts[1], "Atenção:<ERRO NA ORDEM   > \rVALOR PAGO:    200,00");
  EXPECT_EQ(count("SELECT COUNT(*) FROM SUBORD WHERE PKEMP = ? AND NUMSUB = 2", {pkemp}), 0);
  EXPECT_EQ(situation(ficha, monthEndDate(2)), sit("0.00", "0.00", "200.00"));
}

// Annulled under an allocation the city hall does not have: the order (no company) and the
// annulment commitment are refused with A5 and A4; the installment and the liquidation are
// still annulled.
TEST_F(Annulment, RefusedWritesAreReportedAndTheRestGoesOn) {
  std::string ficha = budgetAllocation();
  book("OR", ficha, 1, "500.00", "300.00", "200.00");
  std::int64_t pkemp = january(ficha);
  annul("999999", pkemp, 2, sit("500.00", "300.00", "200.00"));
  auto texts = messageTexts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_NE(
      std::find(texts.begin(), texts.end(), "Atenção:<ERRO NA ORDEM   > \rVALOR PAGO:    200,00"),
      texts.end());
  std::string nempg = scalar("SELECT NEMPG FROM DESPES WHERE PKEMP = ?", {pkemp}).asText();
  EXPECT_EQ(texts.back(),
            "Atenção:<ERRO FICHA   999999> \rNº EMPENHO: " + nempg +
                "   (PKEMP: " + std::to_string(pkemp) +
                ")\rVALOR PARA ANULAR:    -500,00\rAtenção: Verifique no final da incorporação "
                "quais fichas ficaram com divergencias! Caso houve alguma suplementação que o "
                "programa não pode efetuar automaticamente, essa suplementação será mostrada no "
                "final da incorporação! Cadastre essas suplementações e reincorpore!");
  EXPECT_TRUE(annulments(pkemp).empty());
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
  using dataset::FieldType;
  for (int quantas : {0, 1}) {
    SCOPED_TRACE(quantas);
    watch = WatchingUi();
    dataset::Dataset row = makeDataset(
        {field("CODLO", FieldType::String, 6), field("CFPRO", FieldType::String, 21),
         field("CATEC", FieldType::String, 21), field("VINGRUPO", FieldType::String, 3),
         field("VINCODIGO", FieldType::String, 3), field("FONGRUPO", FieldType::String, 4),
         field("FONCODIGO", FieldType::String, 4), field("ESFERA", FieldType::String, 2),
         field("DOTAC", FieldType::Fixed, 14, 2), field("QUANTAS", FieldType::Integer)},
        {{allocation[0][0], allocation[0][1], kCategory, "", "", "", "", "", money("0.00"),
          quantas}});
    incorporation::RunContext run;
    run.MonthEndText = monthEnd(3);
    run.EMPRESASTR = "2";
    run.settings.CONTA = kAccount;
    run.settings.CODIF = std::to_string(kSupplier);
    run.settings.CONTAD = kDetail;
    incorporation::EarlierCommitments(session->context(), run).annul(session->context(), run, row);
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
    EXPECT_EQ(situation(ficha, monthEndDate(3)), sit("0.00", "0.00", "0.00"));
  }
}

}  // namespace
}  // namespace incorpora::testing
