/*
 * Tests the form's settings check, verificaconfig, against the city-hall database that the fixture
 * prepares. Each fixture test starts the form, chooses a month and edits CONFIG or the budget
 * tables through db_ before running the check. It then compares the check's result with the boxes
 * in ui, the reports and the problems file config.txt in the fixture folder. problemsFile reads
 * that file back as the report does: it splits it on CR LF and converts each line from CP1252 to
 * UTF-8. The last test calls categoryForms on its own, without the fixture.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "common/category_forms.h"
#include "incorporation/incorporation_fixture.h"
#include "platform/text/cp1252.h"

namespace incorpora::testing {
namespace {

using Lines = std::vector<std::string>;

class SettingsCheck : public IncorporationTest {
 protected:
  // config.txt as the report reads it; checks the CR LF line ends on the way.
  Lines problemsFile() {
    // Binary mode keeps the CR bytes in the data, so the CR LF check below sees the file exactly
    // as written.
    std::ifstream in(folder / "config.txt", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Lines lines;
    // Every line, the last one included, must end in CR LF. For example, "A\r\nB" yields "A" and
    // then fails the expectation on the trailing "B".
    for (std::size_t at = 0; at < bytes.size();) {
      std::size_t end = bytes.find("\r\n", at);
      EXPECT_NE(end, std::string::npos) << "linha sem CR LF";
      // EXPECT_NE does not stop the test. Without the break, npos would be passed to substr and
      // the offset would wrap past the end.
      if (end == std::string::npos) break;
      // The CP1252 conversion runs after splitting, so the separator search works on the raw
      // bytes.
      lines.push_back(text::cp1252ToUtf8(bytes.substr(at, end - at)));
      // Skips the two bytes of the CR LF separator.
      at = end + 2;
    }
    return lines;
  }
};

TEST_F(SettingsCheck, AMatchingCityHallPassesWithAnEmptyProblemsFile) {
  start();
  chooseMonth(3);
  // This row has no EMPRESA, and the count below expects the check to have removed it, leaving
  // only the configured row.
  db_->execute("INSERT INTO CONFIG (CODLO, NOMECODLO) VALUES ('999999', 'SEM ENTIDADE')");
  EXPECT_TRUE(form_->verificaconfig());
  // A passing check shows no box, makes no report and leaves the problems file present but empty.
  EXPECT_TRUE(ui.lines().empty());
  EXPECT_TRUE(ui.reports().empty());
  EXPECT_TRUE(problemsFile().empty());
  // After the check, EMPRESASTR holds "2", the entity code that the problem texts in the next test
  // also name.
  EXPECT_EQ(form_->EMPRESASTR, "2");
  // Rows without an entity are dropped at every check.
  EXPECT_EQ((*db_->queryOne("SELECT COUNT(*) FROM CONFIG"))[0].asInt(), 1);
}

TEST_F(SettingsCheck, WhatTheCityHallLacksIsListedInOrderAndReported) {
  start();
  // Each deletion causes one of the three problems expected below: a missing expense allocation, a
  // missing revenue code and a missing processed carried-over allocation.
  chooseMonth(3);
  // One budget allocation, one revenue code and the processed carried-over allocation.
  for (const char* sql :
       {"DELETE FROM DESORC WHERE FICHA = 1004", "DELETE FROM DESALD WHERE FICHA = 1004",
        "DELETE FROM DESDIS WHERE FICHA = 1004",
        "DELETE FROM RECDIS WHERE EMPRESA = 2 AND CODRE = '1321.00.1.1.01'",
        "DELETE FROM DESORC WHERE FICHA IN (SELECT FICHA FROM DESDIS WHERE EMPRESA = 2 AND BALCO "
        "LIKE '3211%' AND RPROC = 'S')",
        "DELETE FROM DESDIS WHERE EMPRESA = 2 AND BALCO LIKE '3211%' AND RPROC = 'S'"})
    db_->execute(sql);
  const std::string allocation =
      "LOCAL:010101 - FUNCIONAL:01.031.0001.2001 - CATEGORIA:3.1.90.13.00 POIS FORAM ENCONTRADOS "
      "EMPENHOS NO DESDOBRO 3.1.90.13.02 - DOTAÇÃO:419371";
  // The file layout is a blank line before each problem, the PROBLEMA line, its detail lines, then
  // the SOLUÇÃO line. The carried-over problem puts problem and solution on one line.
  const Lines expected = {
      "",
      "PROBLEMA: AS FICHAS ORÇAMENTÁRIAS DA ENTIDADE COM AS SEGUINTES CARACTERISTICAS NÃO EXISTEM "
      "NA BASE PREFEITURA",
      allocation,  // one line per month of the file: the lines are not made unique
      allocation,
      allocation,
      "SOLUÇÃO: INCLUA AS FICHAS COM AS CARACTERISTICAS ACIMA DISCRIMINADAS NAS FICHAS DA DESPESA",
      "",
      "PROBLEMA: AS FICHAS ORÇAMENTÁRIAS DA ENTIDADE 2 COM AS SEGUINTES CARACTERISTICAS NÃO "
      "EXISTEM NA BASE DA PREFEITURA",
      "ENTIDADE:2 CODRE:1321.00.1.1.01 REMUNERACAO DE DEPOSITOS BANCARIOS",
      "SOLUÇÃO: INCLUA A FICHA OU INFORME A ENTIDADE CORRETA PARA AS FICHAS DA RECEITA COM AS "
      "CARACTERISTICAS ACIMA DISCRIMINADAS",
      "",
      "PROBLEMA: NÃO FOI ENCONTRADA UMA FICHA DE RESTOS A PAGAR \"PROCESSADO\" NA ENTIDADE 2 "
      ":SOLUÇÃO: CADASTRE UMA FICHA DE RESTOS A PAGAR \"PROCESSADO\" PARA ESSA ENTIDADE",
  };
  EXPECT_FALSE(form_->verificaconfig());
  EXPECT_EQ(problemsFile(), expected);
  // Only the cancellation box is shown. The details go to the file and to the report.
  EXPECT_EQ(ui.lines(), Lines{"[Incorporação cancelada!] Foram detectados alguns problemas que "
                              "precisam ser resolvidos antes de incorporar os dados do Arquivo!"});
  ASSERT_EQ(ui.reports().size(), 1u);
  Lines texts = ui.reports()[0].texts();
  // The report carries the same detail lines as the file.
  EXPECT_NE(std::find(texts.begin(), texts.end(), allocation), texts.end());
}

TEST_F(SettingsCheck, AnUnknownEntityAndAccountAreShownAndListed) {
  start();
  chooseMonth(1);
  // The UPDATE has no WHERE clause, so every CONFIG row now points at entity 7 and account 9999-9.
  db_->execute("UPDATE CONFIG SET EMPRESA = 7, CONTA = '9999-9'");
  EXPECT_FALSE(form_->verificaconfig());
  const Lines boxes = {
      "[Atenção] Verifique as configurações pois a entidade 7 não foi encontrada! Configure "
      "novamente a Entidade para essa incorporação!",
      "[Atenção] Verifique as configurações pois a conta 9999-9 não foi informada ou não pertence "
      "a "
      "entidade 7 não foi encontrada! Configure novamente a Entidade para essa incorporação!",
      "[Incorporação cancelada!] Foram detectados alguns problemas que precisam ser resolvidos "
      "antes de incorporar os dados do Arquivo!"};
  // Each problem shows its own warning box, entity first and account second, before the final
  // cancellation box.
  EXPECT_EQ(ui.lines(), boxes);
  EXPECT_EQ(ui.messages()[0].icon, ui::Icon::Warning);
  Lines lines = problemsFile();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1],
            "PROBLEMA: Verifique as configurações pois a entidade 7 não foi encontrada! Configure "
            "novamente a Entidade para essa incorporação!");
  EXPECT_EQ(lines[3],
            "PROBLEMA: Verifique as configurações pois a conta 9999-9 da entidade 7 não foi "
            "encontrada ou não pertence a essa entidade! Configure novamente a conta dessa "
            "Entidade para incorporação!");
}

TEST_F(SettingsCheck, AUnitWithoutSettingsOpensTheSettingsScreenToInsert) {
  start(CityHall::NotConfigured);
  // The CONFIG row is inserted before the month is chosen, so the file's unit 020100 of entity 1
  // is known to the form.
  db_->execute("INSERT INTO CONFIG (CODLO, EMPRESA) VALUES ('020100', 1)");
  chooseMonth(1);
  // The snapshot taken here lets the last expectation prove that a refused check writes nothing.
  std::string before = snapshot();
  EXPECT_FALSE(form_->verificaconfig());
  EXPECT_EQ(ui.lines(), Lines{"[Atenção] As configurações da entidade que foram encontradas no "
                              "arquivo de incorporação ainda não foram definidas! Defina "
                              "primeiramente as configurações!"});
  // The settings screen is opened once, and the true recorded with it is the insert case the test
  // name describes.
  EXPECT_EQ(settingsOpened, std::vector<bool>{true});
  EXPECT_TRUE(ui.reports().empty());
  EXPECT_EQ(snapshot(), before);
}

// With level "E", the full form keeps the sub-element and the key zeroes it: 3.3.90.30.01 gives
// 3.3.90.30.00. With "M", both forms drop the last two groups: 3.3.90.00.00.
TEST(CategoryForms, TheExecutionLevelDecidesTheCategoryCompared) {
  using incorpora::categoryForms;
  EXPECT_EQ(categoryForms("3.3.90.30.01", "E").CategoryFull, "3.3.90.30.01");
  EXPECT_EQ(categoryForms("3.3.90.30.01", "E").CategoryKey, "3.3.90.30.00");
  EXPECT_EQ(categoryForms("3.3.90.30.01", "M").CategoryFull, "3.3.90.00.00");
  EXPECT_EQ(categoryForms("3.3.90.30.01", "M").CategoryKey, "3.3.90.00.00");
}

}  // namespace
}  // namespace incorpora::testing
