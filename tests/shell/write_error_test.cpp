/*
 * Feeds real Firebird errors, a dataset posting error and plain exceptions to ReportWriteError and
 * compares the boxes it shows with expected ones. Each error is captured with provoke and reported
 * in a fresh application with its own scripted UI, so boxes and termination from different reports
 * never mix. Several rules can match one message, and each that matches shows its own box in a
 * fixed order. The rules that depend on the yearly database, the maintenance block and the
 * discount detail, show nothing of their own when the reporting application cannot reach it.
 */
#include "app/write_error.h"
#include "common/text_helpers.h"
#include "platform/dataset/dataset.h"

#include "support/installation_fixture.h"
#include "support/provoked.h"
#include "support/update_conflict.h"

namespace incorpora::testing {
namespace {

using ui::Icon;

// Base of every expected box: caption "Erro", error icon and no owner; the helpers below vary only
// the text.
ui::Message errorBox(std::string text) {
  ui::Message m;
  m.text = std::move(text);
  m.caption = "Erro";
  m.icon = Icon::Error;
  m.owner = ui::Owner::none();
  return m;
}

ui::Message checkBox(const std::string& detail) {
  return errorBox(
      "Atenção!!! \r\rErro de checagem! Com essa alteração o valor poderá ficar negativo "
      "devido já existir uma anulação! \rA Operação será cancelada.\r\r Checagem:\n" +
      detail);
}

ui::Message foreignKeyBox(const std::string& detail) {
  return errorBox(
      "Atenção!!! \r\rExistem Registros que dependem do Registro que você está tentando alterar "
      "ou excluir...\rA Operação será cancelada.\r\r Erro de chave estrangeira:\n" +
      detail);
}

// The server message is appended upper-cased, unlike the check and foreign key details, which are
// appended as given.
ui::Message primaryKeyBox(const std::string& message) {
  return errorBox(
      "Atenção!!! \r\rViolação de Chave Primária! Registro já Existe...\r\rA Operação será "
      "cancelada.\r" +
      Upper(message));
}

ui::Message requiredBox() {
  return errorBox(
      "Atenção!!! \r\rCampo de Preenchimento Obrigatório!!!\r\rFavor Informar um Valor");
}

class WriteErrorTest : public InstallationTest {
 protected:
  // The boxes ReportWriteError shows for the error, in a program of their own.
  std::vector<ui::Message> report(std::exception_ptr error, bool terminated = false) {
    // A separate UI and application per call, so only this report's boxes are returned and
    // Terminated starts false.
    ui::ScriptedUi fresh;
    app::Application app(fresh, app::Installation{folder, "incorpora"});
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      // Every error reported here is expected to make ReportWriteError return true.
      EXPECT_TRUE(app::ReportWriteError(app, e));
    }
    // The expected termination is true only for the update conflict.
    EXPECT_EQ(app.Terminated(), terminated) << what(error);
    return fresh.messages();
  }
  std::exception_ptr failing(db::Connection& db, const std::string& sql) {
    // The error is captured rather than thrown, so each report can rethrow it.
    return provoke([&] { db.execute(sql); });
  }
};

// Three triggers that end in a repeated detail of a current account, as the discount of a
// payment order does in the city hall's database.
std::exception_ptr discountDetailConflict(db::Connection& db) {
  for (const char* sql : {
           "INSERT INTO DESCON (CONTA) VALUES ('1')",
           "INSERT INTO DESCON_DETALHE VALUES (1, '1', 'A', NULL)",
           "CREATE TABLE T_SUBORD (ID INTEGER)",
           "CREATE TABLE T_DESCSUB (ID INTEGER)",
           "CREATE TABLE T_RECEIT (ID INTEGER)",
           "CREATE TRIGGER TI_RECEIT_DESCON_DETALHE FOR T_RECEIT AFTER INSERT AS BEGIN "
           "INSERT INTO DESCON_DETALHE VALUES (2, '1', 'A', NULL); END",
           "CREATE TRIGGER TI_DESCSUB FOR T_DESCSUB AFTER INSERT AS BEGIN "
           "INSERT INTO T_RECEIT VALUES (1); END",
           "CREATE TRIGGER TU_SUBORD FOR T_SUBORD AFTER UPDATE AS BEGIN "
           "INSERT INTO T_DESCSUB VALUES (1); END",
           "INSERT INTO T_SUBORD VALUES (1)",
       })
    db.execute(sql);
  // The update fires TU_SUBORD, whose insert fires TI_DESCSUB, whose insert fires
  // TI_RECEIT_DESCON_DETALHE, so the failing insert happens three triggers deep.
  return provoke([&] { db.execute("UPDATE T_SUBORD SET ID = 2"); });
}

TEST_F(WriteErrorTest, EachRuleThatFitsShowsItsOwnBox) {
  // T carries one constraint or index per rule: PK_T, FK_T_M, UQ_T and UNQ1_T, plus a trigger
  // raising VALOR_MENOR_ANULADO for negative IDs.
  auto db = freshDatabase("write_error", [](db::Connection& c) {
    c.execute("CREATE TABLE M (ID INTEGER NOT NULL, CONSTRAINT PK_M PRIMARY KEY (ID))");
    c.execute(
        "CREATE TABLE T (ID INTEGER NOT NULL, COD INTEGER, NOME VARCHAR(5), "
        "CONSTRAINT PK_T PRIMARY KEY (ID), CONSTRAINT FK_T_M FOREIGN KEY (COD) REFERENCES M, "
        "CONSTRAINT UQ_T UNIQUE (COD))");
    c.execute("CREATE UNIQUE INDEX UNQ1_T ON T (NOME)");
    c.execute("CREATE EXCEPTION VALOR_MENOR_ANULADO 'Valor menor que o anulado'");
    c.execute(
        "CREATE TRIGGER T_BU FOR T BEFORE UPDATE AS BEGIN "
        "IF (NEW.ID < 0) THEN EXCEPTION VALOR_MENOR_ANULADO; END");
    c.execute("INSERT INTO M VALUES (1)");
    c.execute("INSERT INTO T VALUES (1, 1, 'um')");
  });
  // ID 1 already exists, so PK_T is violated.
  auto primaryKey = failing(*db, "INSERT INTO T VALUES (1, NULL, NULL)");
  // NOME 'um' already exists under UNQ1_T.
  auto uniqueIndex = failing(*db, "INSERT INTO T VALUES (2, NULL, 'um')");
  // COD 1 already exists under UQ_T, a unique constraint whose name does not start with PK_.
  auto uniqueConstraint = failing(*db, "INSERT INTO T VALUES (2, 1, NULL)");
  auto columnUnknown = failing(*db, "UPDATE T SET XYZ = 1");
  // The message carries the exception name and the texts "FK_A" and "PK_B", so three rules match
  // at once.
  auto both =
      failing(*db, "EXECUTE BLOCK AS BEGIN EXCEPTION VALOR_MENOR_ANULADO 'FK_A e PK_B'; END");
  // A dataset posts an appended record whose required NOME field was never set.
  auto postedWithoutName = provoke([] {
    dataset::Dataset ds;
    dataset::FieldDef name;
    name.name = "NOME";
    name.required = true;
    ds.addField(name);
    ds.append();
    ds.post();
  });
  // The unique index gets the primary key box while UQ_T gets the generic one. A required dataset
  // field and a NOT NULL column both give the required box. Check and foreign key details begin at
  // the matched name.
  struct Case {
    const char* what;
    std::exception_ptr error;
    std::vector<ui::Message> boxes;
  } cases[] = {
      {"user exception",
       failing(*db, "UPDATE T SET ID = -1"),
       {checkBox("VALOR_MENOR_ANULADO\n-Valor menor que o anulado\n-At trigger 'T_BU' line: 1, "
                 "col: 71")}},
      {"foreign key",
       failing(*db, "INSERT INTO T VALUES (2, 99, NULL)"),
       {foreignKeyBox("FK_T_M\"")}},
      {"primary key", primaryKey, {primaryKeyBox(what(primaryKey))}},
      {"unique index", uniqueIndex, {primaryKeyBox(what(uniqueIndex))}},
      {"unique constraint not named PK_",
       uniqueConstraint,
       {errorBox("Ocorreram Problemas...\r" + what(uniqueConstraint))}},
      {"required field of a dataset", postedWithoutName, {requiredBox()}},
      {"null in a NOT NULL column", failing(*db, "INSERT INTO M VALUES (NULL)"), {requiredBox()}},
      {"column unknown",
       columnUnknown,
       {errorBox("Atenção!!! \r\rCampo não encontrado na Tabela do Banco de Dados...\rEfetuar "
                 "Atualização do TABDEF...\r\rPode ser Necessário Atualizar o Banco do Exercicio "
                 "Anterior\r\rErro Campo Não Encontrado:" +
                 Upper(what(columnUnknown)))}},
      {"several names",
       both,
       {checkBox("VALOR_MENOR_ANULADO\n-FK_A e PK_B\n-At block line: 1, col: 24"),
        foreignKeyBox("FK_A e PK_B\n-At block line: 1, col: 24"), primaryKeyBox(what(both))}},
      {"anything else",
       std::make_exception_ptr(std::runtime_error("outra falha")),
       {errorBox("Ocorreram Problemas...\routra falha")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The exception text is printed on failure to show which server message produced the boxes.
    EXPECT_EQ(report(c.error), c.boxes) << what(c.error);
  }
}

TEST_F(WriteErrorTest, AConflictShowsTheWarningAndEndsTheProgram) {
  auto db = createYearlyDatabase();
  auto conflict = concurrentUpdateError(*db, "UPDATE CADCLI SET CID = 'Outra'",
                                        "UPDATE CADCLI SET CID = 'Mais'");
  // The conflict's box is a warning owned by the application and ends the program, unlike the
  // error boxes, which have no owner.
  auto shown = report(conflict, true);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Atenção");
  EXPECT_EQ(shown[0].icon, Icon::Warning);
  EXPECT_EQ(shown[0].owner, ui::Owner::application());
  EXPECT_EQ(shown[0].text,
            "Ocorreram Problemas e o sistema será finalizado!\r\rTente novamente! Se persistir o "
            "problema entre em contato com seu representante ou suporte técnico, informando o "
            "problema abaixo.\r\rDescrição do problema: \r" +
                what(conflict));
}

TEST_F(WriteErrorTest, RulesNeedingTheDatabaseShowNothingOfTheirOwnWhenItIsUnreachable) {
  // No settings file is written here, so the reporting application cannot open the yearly database
  // and these errors get only the generic or primary key box.
  auto db = createYearlyDatabase();
  db->execute("UPDATE CADCLI SET BLOQBANCO = 'S'");
  auto blocked = failing(*db, "EXECUTE PROCEDURE CHECA_TRAVA(NULL, NULL, 0)");
  EXPECT_EQ(report(blocked),
            std::vector<ui::Message>{errorBox("Ocorreram Problemas...\r" + what(blocked))});
  auto conflict = discountDetailConflict(*db);
  EXPECT_EQ(report(conflict), std::vector<ui::Message>{primaryKeyBox(what(conflict))});
}

TEST_F(WriteErrorTest, AMaintenanceBlockNamesWhoBlockedTheDatabase) {
  writeIni(standardIni());
  auto db = createYearlyDatabase();
  // BLOQNOME and BLOQMSG are quoted in the block box.
  db->execute("UPDATE CADCLI SET BLOQBANCO = 'S', BLOQNOME = 'ANA', BLOQMSG = 'Fechamento'");
  auto blocked = failing(*db, "EXECUTE PROCEDURE CHECA_TRAVA(NULL, NULL, 0)");
  EXPECT_EQ(report(blocked),
            std::vector<ui::Message>{errorBox(
                "Atenção!!! \r\rOperação não permitida, banco de dados bloqueado para "
                "manutenção!\r\rA Operação será cancelada.\r\rUsuário responsável pelo bloqueio: "
                "ANA\rMensagem do usuário: Fechamento\r\rErro:" +
                what(blocked))});

  db->execute("UPDATE CADCLI SET BLOQBANCO = 'N'");
  // The expected box carries this text alone, without the generic prefix.
  auto catastrophe = std::make_exception_ptr(std::runtime_error("FALHA CATASTRóFICA"));
  EXPECT_EQ(report(catastrophe), std::vector<ui::Message>{errorBox("FALHA CATASTRóFICA")});
}

TEST_F(WriteErrorTest, ADiscountDetailConflictIsExplainedWhenTheDetailIsControlled) {
  writeIni(standardIni());
  auto db = createYearlyDatabase();
  // The values are padded with blanks and still read as S and N.
  db->execute("INSERT INTO CONFIG_VELU VALUES ('CONTAS', 'RECEITA_DETALHE', ' S ')");
  db->execute("INSERT INTO CONFIG_VELU VALUES ('CONTAS', 'CTA_PAG_DESCO', ' N ')");
  auto conflict = discountDetailConflict(*db);
  auto shown = report(conflict);
  ASSERT_EQ(shown.size(), 2u) << what(conflict);
  // The explanation comes first as a warning, and the primary key box follows.
  EXPECT_EQ(shown[1], primaryKeyBox(what(conflict)));
  EXPECT_EQ(shown[0].caption, "Atenção");
  EXPECT_EQ(shown[0].icon, Icon::Warning);
  EXPECT_TRUE(shown[0].text.starts_with(
      "Violação de Chave Única de Detalhamento ao inserir descontos de pagamento!\r\r"));
  EXPECT_TRUE(shown[0].text.ends_with("Descrição do problema: \r" + what(conflict)));

  // With CTA_PAG_DESCO also 'S' the explanation is dropped and only the primary key box remains.
  db->execute("UPDATE CONFIG_VELU SET VALOR = 'S'");
  EXPECT_EQ(report(conflict), std::vector<ui::Message>{primaryKeyBox(what(conflict))});
}

}  // namespace
}  // namespace incorpora::testing
