#include <gtest/gtest.h>

#include <algorithm>

#include "support/booked_city_hall.h"
#include "verification/comparison.h"
#include "verification/frm_chek_inc.h"

namespace incorpora::testing {
namespace {

using verification::FieldText;
using verification::Pair;

class VerificationTest : public BookedCityHallTest {
 protected:
  verification::TFrmChekInc& form(int month) {
    form_ = std::make_unique<verification::TFrmChekInc>(dm(), ui);
    form_->Prepare(folder2, month, 2018);
    return *form_;
  }
  // The rows that must agree and do not, as "PAIR key measure".
  std::vector<std::string> differing(int month) {
    auto& f = form(month);
    EXPECT_TRUE(f.Load());
    std::vector<std::string> out;
    for (const auto& row : verification::Compare(f).rows)
      if (!row.byDesign && !row.agrees())
        out.push_back(row.pair + " " + row.key + " " + row.measure);
    return out;
  }
  void TearDown() override {
    form_.reset();
    BookedCityHallTest::TearDown();
  }
  std::unique_ptr<verification::TFrmChekInc> form_;
};

TEST_F(VerificationTest, BooksAsTheFileSaysAgreeAtEveryMonth) {
  book(2);
  EXPECT_EQ(differing(2), std::vector<std::string>{});
  // The screen's own pairs: the hand-booked books hold no journal for the books' checks.
  EXPECT_EQ(verification::VerdictText(verification::Compare(*form_)),
            "Arquivo e prefeitura conferem: nenhuma diferença.");
  EXPECT_EQ(differing(1), std::vector<std::string>{});

  // The transfers from the city hall are listed apart and do not count.
  auto rows = verification::Compare(*form_).rows;
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const auto& r) {
    return r.byDesign && r.key.starts_with("1723") && !r.agrees();
  }));
}

TEST_F(VerificationTest, AChangedRevenueOrAMissingLiquidationIsTheRowThatDiffers) {
  book(2);
  db_->execute(
      "UPDATE RECEIT SET VAREC = VAREC + 1 WHERE NLANC = (SELECT MIN(NLANC) FROM RECEIT R JOIN "
      "RECDIS D ON D.FICHA = R.FICHA WHERE D.CODRE = '1321.00.1.1.01')");
  EXPECT_EQ(differing(2), std::vector<std::string>{"RECEITA 1321.00.1.1.01  VALOR"});
  EXPECT_EQ(verification::VerdictText(verification::Compare(*form_)),
            "1 linha difere entre o arquivo e a prefeitura.");

  std::string key = sum(
      "SELECT FIRST 1 F.CODLO || ' ' || F.CFPRO || ' ' || D.CATEC FROM DESLIQ L JOIN DESPES D ON "
      "D.PKEMP = L.PKEMP JOIN DESDIS F ON F.FICHA = D.FICHA WHERE L.NUMSUBA IS NULL AND NOT "
      "EXISTS (SELECT 1 FROM DESLIQ A WHERE A.PKEMP = L.PKEMP AND A.NUMSUBA IS NOT NULL) ORDER "
      "BY L.PKEMP");
  db_->execute(
      "DELETE FROM DESLIQ WHERE PKEMP = (SELECT FIRST 1 L.PKEMP FROM DESLIQ L WHERE NOT EXISTS "
      "(SELECT 1 FROM DESLIQ A WHERE A.PKEMP = L.PKEMP AND A.NUMSUBA IS NOT NULL) ORDER BY "
      "L.PKEMP)");
  EXPECT_EQ(differing(2), (std::vector<std::string>{"RECEITA 1321.00.1.1.01  VALOR",
                                                    "DESPESA " + key + " LIQUIDADO"}));
}

TEST_F(VerificationTest, WithoutSettingsForTheUnitOnlyTheFileSideIsShownAndNothingPrinted) {
  book(1);
  db_->execute("DELETE FROM CONFIG");
  auto& f = form(1);
  ui.setStandingAnswer(ui::Answer::Yes);
  f.FormShow();
  EXPECT_EQ(ui.lines(),
            std::vector<std::string>{
                "[Atenção] Não foi encontrado nas configurações de incorporação, uma configuração "
                "relacionada com a unidade 010100 encontrada no arquivo de incorporação! "
                "Verifique as configurações!"});
  EXPECT_TRUE(ui.reports().empty());
  EXPECT_FALSE(f.Ent_Des.isEmpty());
  EXPECT_EQ(f.cdsDespesa.fieldCount(), 0);
}

TEST_F(VerificationTest, PrintingAMonthNotYetIncorporatedWarnsAndTitlesTheLastOne) {
  book(1);
  form(2).FormShow();
  EXPECT_EQ(ui.lines(),
            std::vector<std::string>{
                "[Atenção] O mês 2 ainda não foi incorporado! Portanto as informações mostradas "
                "como incorporadas na Prefeitura correspondem ao total incorporado apenas até o "
                "mês de 1 ocasionando diferenças!"});
  ASSERT_EQ(ui.reports().size(), 1u);
  auto texts = ui.reports()[0].texts();
  for (const char* text : {"RESUMO DA INCOPORAÇÃO ", "INFORMAÇÕES ACUMULADAS ATÉ O MÊS DE 1",
                           "ENTIDADE:2-CAMARA MUNICIPAL DE VALE VERDE"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
}

TEST_F(VerificationTest, TheRightGridFollowsAndMarksTheLeftRow) {
  book(1);
  auto& f = form(1);
  ASSERT_TRUE(f.Load());
  // A revenue row without an account: the first code beginning with the left one.
  ASSERT_TRUE(f.Ent_Rec.locate("CODRE", {"1321.00.1.1.01"}));
  f.cdsReceita.last();
  f.Follow(Pair::Revenue);
  EXPECT_EQ(verification::FieldText(f.cdsReceita, "CODRE"), "1321.00.1.1.01");
  // An extra-budget row: by its account.
  ASSERT_TRUE(f.Ent_Des_Extra.locate("BALCO", {"218820"}));
  f.Follow(Pair::Extra);
  EXPECT_EQ(verification::FieldText(f.cdsDespesaExtra, "BALCO"), "218820");

  // Exactly the matching amendment is marked, and the mark follows the left row.
  ASSERT_EQ(f.Ent_Dotac.recordCount(), 1);
  ASSERT_EQ(f.cdsDesald.recordCount(), 1);
  EXPECT_TRUE(f.Marked(Pair::Amendments, 1));
  f.Ent_Dotac.setFilter("MES=99");
  EXPECT_FALSE(f.Marked(Pair::Amendments, 1));

  // Budget rows: marked by unit, category and function, whatever the amounts.
  f.Ent_Des.first();
  int marked = 0;
  for (int r = 1; r <= f.cdsDespesa.recordCount(); ++r) marked += f.Marked(Pair::Budget, r);
  EXPECT_EQ(marked, 1);
}

// A withheld-tax row of February: its month amount differs from the books' sum up to February,
// its accumulated amount does not, and its code gives no match by prefix.
TEST_F(VerificationTest, ARevenueRowIsMarkedByItsAccumulatedAmount) {
  book(2);
  auto& f = form(2);
  ASSERT_TRUE(f.Load());
  ASSERT_TRUE(f.Ent_Rec.locate("BALCO", {"218820"}));
  ASSERT_NE(FieldText(f.Ent_Rec, "VAREC"), FieldText(f.Ent_Rec, "VAREC_ACUMULADO"));
  ASSERT_TRUE(f.cdsReceita.locate("BALCO", {"218820"}));
  int row = f.cdsReceita.recNo();
  EXPECT_TRUE(f.Marked(Pair::Revenue, row));
  ASSERT_TRUE(f.cdsReceita.locate("BALCO", {"218810"}));
  EXPECT_FALSE(f.Marked(Pair::Revenue, f.cdsReceita.recNo()));
}

}  // namespace
}  // namespace incorpora::testing
