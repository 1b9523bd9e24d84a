#include "app/write_error.h"
#include "common/text_helpers.h"

#include "support/installation_fixture.h"

namespace incorpora::testing {
namespace {

using ui::Icon;

class WriteErrorTest : public InstallationTest {
 protected:
  std::vector<ui::Message> report(const std::string& message) {
    EXPECT_TRUE(app::ReportWriteError(application(), message));
    return ui.messages();
  }
};

ui::Message errorBox(std::string text) {
  ui::Message m;
  m.text = std::move(text);
  m.caption = "Erro";
  m.icon = Icon::Error;
  m.owner = ui::Owner::none();
  return m;
}

const char* kDiscountConflict =
    "attempt to store duplicate value (visible to active transactions) in unique index "
    "\"UNQ1_DESCON_DETALHE\"\n-At trigger 'TI_RECEIT_DESCON_DETALHE'\n-At trigger "
    "'TI_DESCSUB'\n-At trigger 'TU_SUBORD'";
const char* kBlocked =
    "exception 3\n-BANCO_BLOQUEADO\n-Operação não permitida, banco de dados "
    "bloqueado!\n-At trigger 'TI_DESPES'";

TEST_F(WriteErrorTest, EachRuleThatMatchesShowsItsOwnBox) {
  struct Case {
    std::string message;
    std::vector<ui::Message> boxes;
  };
  const std::string pk =
      "violation of PRIMARY or UNIQUE KEY constraint \"PK_DESPES\" on table \"DESPES\"\n"
      "-Problematic key value is (\"PKEMP\" = 1)";
  const std::string both = "violation of FOREIGN KEY constraint \"FK_DESPES\" on table \"PK_X\"";
  const Case cases[] = {
      {"exception 1\n-VALOR_MENOR_ANULADO\n-Valor menor que o anulado\n-At trigger 'T_BU'",
       {errorBox("Atenção!!! \r\rErro de checagem! Com essa alteração o valor poderá ficar "
                 "negativo devido já existir uma anulação! \rA Operação será cancelada.\r\r "
                 "Checagem:\nVALOR_MENOR_ANULADO\n-Valor menor que o anulado\n-At trigger "
                 "'T_BU'")}},
      {pk,
       {errorBox("Atenção!!! \r\rViolação de Chave Primária! Registro já Existe...\r\rA "
                 "Operação será cancelada.\r" +
                 Upper(pk))}},
      {both,
       {errorBox("Atenção!!! \r\rExistem Registros que dependem do Registro que você está "
                 "tentando alterar ou excluir...\rA Operação será cancelada.\r\r Erro de chave "
                 "estrangeira:\nFK_DESPES\""),
        errorBox("Atenção!!! \r\rViolação de Chave Primária! Registro já Existe...\r\rA "
                 "Operação será cancelada.\r" +
                 Upper(both))}},
      {"Field 'NOME' must have a value",
       {errorBox("Atenção!!! \r\rCampo de Preenchimento Obrigatório!!!\r\rFavor Informar um "
                 "Valor")}},
      {"Dynamic SQL Error\n-Column unknown\n-XYZ",
       {errorBox(
           "Atenção!!! \r\rCampo não encontrado na Tabela do Banco de Dados...\rEfetuar "
           "Atualização do TABDEF...\r\rPode ser Necessário Atualizar o Banco do Exercicio "
           "Anterior\r\rErro Campo Não Encontrado:DYNAMIC SQL ERROR\n-COLUMN UNKNOWN\n-XYZ")}},
      {"outra falha", {errorBox("Ocorreram Problemas...\routra falha")}},
  };
  for (const Case& c : cases) {
    ui::ScriptedUi fresh;
    app::Application app(fresh, app::Installation{folder, "incorpora"});
    EXPECT_TRUE(app::ReportWriteError(app, c.message));
    EXPECT_EQ(fresh.messages(), c.boxes) << c.message;
    EXPECT_FALSE(app.Terminated());
  }
}

TEST_F(WriteErrorTest, AConflictShowsTheWarningAndEndsTheProgram) {
  std::string conflict =
      "deadlock\n-update conflicts with concurrent update\n-concurrent transaction number is 36";
  auto shown = report(conflict);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Atenção");
  EXPECT_EQ(shown[0].icon, Icon::Warning);
  EXPECT_EQ(shown[0].owner, ui::Owner::application());
  EXPECT_EQ(shown[0].text,
            "Ocorreram Problemas e o sistema será finalizado!\r\rTente novamente! Se persistir o "
            "problema entre em contato com seu representante ou suporte técnico, informando o "
            "problema abaixo.\r\rDescrição do problema: \r" +
                conflict);
  EXPECT_TRUE(application().Terminated());
}

ui::Message uniqueIndexBox(const std::string& message) {
  return errorBox(
      "Atenção!!! \r\rViolação de Chave Primária! Registro já Existe...\r\rA Operação será "
      "cancelada.\r" +
      Upper(message));
}

TEST_F(WriteErrorTest, RulesNeedingTheDatabaseShowNothingOfTheirOwnWhenItIsUnreachable) {
  auto shown = report(kBlocked);
  EXPECT_EQ(shown,
            std::vector<ui::Message>{errorBox(std::string("Ocorreram Problemas...\r") + kBlocked)});
  ui::ScriptedUi fresh;
  app::Application app(fresh, app::Installation{folder, "incorpora"});
  app::ReportWriteError(app, kDiscountConflict);
  EXPECT_EQ(fresh.messages(), std::vector<ui::Message>{uniqueIndexBox(kDiscountConflict)});
}

TEST_F(WriteErrorTest, AMaintenanceBlockNamesWhoBlockedTheDatabase) {
  writeIni(standardIni());
  auto db = createYearlyDatabase();
  db->execute("UPDATE CADCLI SET BLOQBANCO = 'S', BLOQNOME = 'ANA', BLOQMSG = 'Fechamento'");
  auto shown = report(kBlocked);
  EXPECT_EQ(shown, std::vector<ui::Message>{errorBox(
                       std::string("Atenção!!! \r\rOperação não permitida, banco de dados "
                                   "bloqueado para manutenção!\r\rA Operação será cancelada.\r\r"
                                   "Usuário responsável pelo bloqueio: ANA\rMensagem do usuário: "
                                   "Fechamento\r\rErro:") +
                       kBlocked)});

  db->execute("UPDATE CADCLI SET BLOQBANCO = 'N'");
  ui::ScriptedUi fresh;
  app::Application app(fresh, app::Installation{folder, "incorpora"});
  app::ReportWriteError(app, "FALHA CATASTRóFICA");
  EXPECT_EQ(fresh.messages(), std::vector<ui::Message>{errorBox("FALHA CATASTRóFICA")});
}

TEST_F(WriteErrorTest, ADiscountDetailConflictIsExplainedWhenTheDetailIsControlled) {
  writeIni(standardIni());
  auto db = createYearlyDatabase();
  db->execute("INSERT INTO CONFIG_VELU VALUES ('CONTAS', 'RECEITA_DETALHE', ' S ')");
  db->execute("INSERT INTO CONFIG_VELU VALUES ('CONTAS', 'CTA_PAG_DESCO', ' N ')");
  auto shown = report(kDiscountConflict);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], uniqueIndexBox(kDiscountConflict));
  EXPECT_EQ(shown[0].caption, "Atenção");
  EXPECT_EQ(shown[0].icon, Icon::Warning);
  EXPECT_TRUE(shown[0].text.starts_with(
      "Violação de Chave Única de Detalhamento ao inserir descontos de pagamento!\r\r"));
  EXPECT_TRUE(
      shown[0].text.ends_with(std::string("Descrição do problema: \r") + kDiscountConflict));

  db->execute("UPDATE CONFIG_VELU SET VALOR = 'S'");
  ui::ScriptedUi fresh;
  app::Application app(fresh, app::Installation{folder, "incorpora"});
  app::ReportWriteError(app, kDiscountConflict);
  EXPECT_EQ(fresh.messages(), std::vector<ui::Message>{uniqueIndexBox(kDiscountConflict)});
}

}  // namespace
}  // namespace incorpora::testing
