/*
 * Tests the TFRMCONFIG settings form by pressing its buttons and leaving its edits as a user
 * would. ScriptedUi answers the questions in order and records each box as a "[caption] text"
 * line. typedRow() opens the form and starts a new row without the import, and configure() writes
 * a saved row straight to the database. Each test then checks the page shown, the focused control,
 * the messages and the CONFIG rows through configRows().
 */
#include <gtest/gtest.h>

#include "settings/config_tables.h"
#include "support/settings_fixture.h"

namespace incorpora::testing {
namespace {

using settings::TFRMCONFIG;
using settings::TfrmlocalizALOCAL;
using Lines = std::vector<std::string>;

// The question asked when the entity of the file set is found. kImported follows it only after a
// yes.
const std::string kFound =
    "[Deseja Continuar?] A entidade 010100 - CÂMARA MUNICIPAL foi encontrada nos arquivos! "
    "Deseja Continuar?";
const std::string kImported = "[Atenção] Importação efetuada com sucesso!";

class SettingsForm : public SettingsTest {
 protected:
  // A row typed by hand, without the import.
  TFRMCONFIG& typedRow(const std::string& codlo, const std::string& empresa,
                       const std::string& conta) {
    // The "nao" declines the import offered at the opening. The fresh ScriptedUi afterwards drops
    // that question, so each case sees only the lines its own steps produce.
    ui = ui::ScriptedUi({"nao"});
    TFRMCONFIG& form = open();
    form.BtnIncluirClick();
    form.SetField("CODLO", codlo);
    form.SetField("EMPRESA", empresa);
    form.SetField("CONTA", conta);
    ui = ui::ScriptedUi();
    return form;
  }
  // A row saved earlier, the tables made by an earlier opening.
  void configure(const std::string& codlo, int empresa, const std::string& conta) {
    // Creating the tables first gives the INSERT the CONTA column. The name 'X' is what shows up
    // in configRows and in the replacement question.
    settings::CreateConfigTables(*db_);
    db_->execute("INSERT INTO CONFIG (CODLO, EMPRESA, CONTA, NOMECODLO) VALUES (?, ?, ?, 'X')",
                 {codlo, empresa, conta});
  }
};

// With "sim" the opening accepts the found entity and fills CODLO and CONTA from the files. The
// steps then run the account lookup and the supplier and entity exits before saving.
TEST_F(SettingsForm, InsertsTheFileSetsEntityWithItsAccountDetailAndSupplier) {
  ui = ui::ScriptedUi({"sim"});
  TFRMCONFIG& form = open(1);
  EXPECT_EQ(form.PAGINA, "CADASTRO");
  EXPECT_EQ(form.btnimporta, "Importar Arquivos");
  EXPECT_EQ(form.FieldText("CODLO"), "010100");
  EXPECT_EQ(form.FieldText("CONTA"), "5001-7");

  ui.drive<TfrmlocalizALOCAL>([](TfrmlocalizALOCAL& lookup) {
    EXPECT_EQ(lookup.cdsAux.recordCount(), 1) << "only the open detail of the entity's account";
    lookup.btnokClick();
  });
  // Pressing ok on the single open detail of the account moves the focus to the account edit.
  form.BTNCONSULTA2Click();
  EXPECT_EQ(form.ActiveControl, "dbconta");
  form.SetField("CODIF", "1");
  form.DBFORExit();
  EXPECT_EQ(form.FORNECEDOR, "CÂMARA MUNICIPAL DE VALE VERDE");
  form.DBEMPRESAExit();
  EXPECT_NE(form.LABELEMPRESA, "...");
  // BitBtn4 saves: the page returns to LISTA and QLocal lists the one saved row.
  form.BitBtn4Click();

  EXPECT_EQ(form.PAGINA, "LISTA");
  EXPECT_EQ(ui.lines(), (Lines{kFound, kImported, "<FrmLocalizaLocal>", "</FrmLocalizaLocal ok>"}));
  // The 1 after the entity 2 is the supplier typed into CODIF, and 5001-7 is the account taken
  // from the files.
  EXPECT_EQ(configRows(), Lines{"010100|CÂMARA MUNICIPAL|C|2|1|5001-7|1"});
  EXPECT_EQ(form.QLocal.recordCount(), 1);
}

// Refused are a code of 5 digits or none, an empty entity, an empty account, a code already saved
// (020100) and entity 1. Each one shows a single box, focuses its edit, keeps the page on CADASTRO
// with QLocal still inserting, and leaves only the earlier row in CONFIG.
TEST_F(SettingsForm, ChecksBeforePostingRefuseWithTheirBoxAndFocusAndSaveNothing) {
  configure("020100", 2, "5001-7");
  struct Case {
    std::string codlo, empresa, conta;
    std::string line;
    std::string focus;
  } cases[] = {
      {"01010", "2", "5001-7", "[Atenção] Código local deve conter 6 dígitos!", "dblocal"},
      {"", "2", "5001-7", "[Atenção] Código local deve conter 6 dígitos!", "dblocal"},
      {"010100", "", "5001-7", "[Atenção] Especifique o codigo da entidade!", "DBEMPRESA"},
      {"010100", "2", "",
       "[Atenção] Número da conta bancaria para incorporação deve ser informada!", "dbconta"},
      {"020100", "2", "5001-7", "[Atenção] Código local já foi configurado anteriormente!",
       "dblocal"},
      {"010100", "1", "5001-7",
       "[Atencao] A entidade selecionada para incorporação não pode ser a própria prefeitura!",
       "DBEMPRESA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + " " + c.codlo);
    TFRMCONFIG& form = typedRow(c.codlo, c.empresa, c.conta);
    // Clearing the focus means the control checked afterwards is the one the refusing check chose.
    form.ActiveControl.clear();
    form.BitBtn4Click();
    EXPECT_EQ(ui.lines(), Lines{c.line});
    EXPECT_EQ(form.ActiveControl, c.focus);
    EXPECT_EQ(form.PAGINA, "CADASTRO");
    EXPECT_EQ(form.QLocal.state(), dataset::DatasetState::Insert);
    EXPECT_EQ(configRows(), Lines{"020100|X||2||5001-7|"});
  }
}

// A city hall configures a new entity before it creates the entity's allocations.
TEST_F(SettingsForm, AUnitWithoutAllocationsYetIsSavedAfterAWarning) {
  // Code 777777 has no allocations, but the row is still saved, after a box with the Warning icon.
  // Its name stays empty because no lookup filled it.
  TFRMCONFIG& form = typedRow("777777", "2", "5001-7");
  form.BitBtn4Click();
  EXPECT_EQ(ui.lines(), Lines{"[Atenção] O código local 777777 ainda não tem fichas na "
                              "prefeitura! Cadastre as fichas da entidade antes de incorporar."});
  EXPECT_EQ(ui.messages().front().icon, ui::Icon::Warning);
  EXPECT_EQ(form.PAGINA, "LISTA");
  EXPECT_EQ(configRows(), Lines{"777777|||2||5001-7|"});
}

// The folder typed by hand without its last separator imports like the chosen one.
TEST_F(SettingsForm, AFolderTypedWithoutItsLastSeparatorImports) {
  // Removes every trailing '/' or '\\' so the folder ends without a separator.
  while (!fileSetFolder.empty() && (fileSetFolder.back() == '/' || fileSetFolder.back() == '\\'))
    fileSetFolder.pop_back();
  ui = ui::ScriptedUi({"nao"});
  TFRMCONFIG& form = open();
  form.BtnIncluirClick();
  ui = ui::ScriptedUi({"sim"});
  form.btnimportaClick();
  EXPECT_EQ(form.FieldText("CODLO"), "010100");
  EXPECT_EQ(ui.lines(), (Lines{kFound, kImported}));
}

// SetField returns false for letters in a number field, shows one box, and keeps the earlier value
// 2.
TEST_F(SettingsForm, LettersInANumberFieldAreRefusedAndChangeNothing) {
  TFRMCONFIG& form = typedRow("010100", "2", "5001-7");
  EXPECT_FALSE(form.SetField("EMPRESA", "dois"));
  EXPECT_EQ(ui.lines(), Lines{"[Incorpora] \"dois\" não é um valor válido para EMPRESA!"});
  EXPECT_EQ(form.FieldText("EMPRESA"), "2");
}

// While editing, switching to the code of another saved row is refused, but the row's own code is
// accepted. Only the edited row then gets supplier 2.
TEST_F(SettingsForm, EditingRefusesAChangedCodeThatIsTakenButNotTheRowsOwn) {
  configure("010100", 2, "5001-7");
  configure("010101", 2, "5001-7");
  TFRMCONFIG& form = open();
  ASSERT_TRUE(form.QLocal.locate("CODLO", {"010100"}));
  form.BtnAlterarClick();
  // In edit mode the import button's caption changes to the update question.
  EXPECT_EQ(form.btnimporta, "Atualizar pelos Arquivos?");
  form.SetField("CODLO", "010101");
  form.BitBtn4Click();
  EXPECT_EQ(ui.lines(), Lines{"[Atenção] Código local já foi configurado anteriormente!"});
  form.SetField("CODLO", "010100");
  form.SetField("CODIF", "2");
  form.BitBtn4Click();
  EXPECT_EQ(form.PAGINA, "LISTA");
  EXPECT_EQ(configRows(), (Lines{"010100|X||2|2|5001-7|", "010101|X||2||5001-7|"}));
}

// The outside UPDATE changes CONTA after the form has read the row, so its write finds the row
// changed.
TEST_F(SettingsForm, AFailedWriteIsShownAndTheRowStaysOnItsPageUntilCancelled) {
  configure("010100", 2, "5001-7");
  TFRMCONFIG& form = open();
  form.BtnAlterarClick();
  form.SetField("CODIF", "2");
  db_->execute("UPDATE CONFIG SET CONTA = '1001-0'");
  form.BitBtn4Click();
  EXPECT_EQ(ui.lines(),
            Lines{"[Erro] Ocorreram Problemas... | registro não encontrado ou alterado por outro "
                  "usuário"});
  EXPECT_EQ(form.PAGINA, "CADASTRO");
  EXPECT_EQ(form.FieldText("CODIF"), "2");
  // The failed write keeps its single pending change and the typed CODIF until BitBtn5 cancels,
  // which drops the change. The row then keeps the outside value 1001-0.
  EXPECT_EQ(form.QLocal.changeCount(), 1);
  form.BitBtn5Click();
  EXPECT_EQ(form.PAGINA, "LISTA");
  EXPECT_EQ(form.QLocal.changeCount(), 0);
  EXPECT_EQ(configRows(), Lines{"010100|X||2||1001-0|"});
}

TEST_F(SettingsForm, DeletingAsksAndRemovesTheDetailRowsWithTheRow) {
  configure("010100", 2, "5001-7");
  db_->execute("INSERT INTO CONFIGF (CODLO, CONTAE) VALUES ('010100', '1111')");
  const std::string question =
      "[Confirma?] Deseja excluir configurações de incorporação selecionada abaixo?";
  // The first delete is answered no and keeps the row. The second is answered yes and removes both
  // the CONFIG row and its CONFIGF detail rows.
  ui = ui::ScriptedUi({"nao", "sim"});
  TFRMCONFIG& form = open();
  form.BtnExcluirClick();
  EXPECT_EQ(configRows().size(), 1u);
  form.BtnExcluirClick();
  EXPECT_EQ(ui.lines(), (Lines{question, question}));
  EXPECT_EQ(configRows(), Lines{});
  EXPECT_FALSE(db_->queryOne("SELECT * FROM CONFIGF"));
  EXPECT_TRUE(form.QLocal.isEmpty());
}

TEST_F(SettingsForm, TheImportInEditAsksBeforeReplacingTheUnit) {
  for (std::string answer : {"nao", "sim"}) {
    SCOPED_TRACE(answer);
    settings::CreateConfigTables(*db_);
    // CONFIG is emptied on each pass, so the replacement question always names the single row
    // 020100-X.
    db_->execute("DELETE FROM CONFIG");
    configure("020100", 2, "1001-0");
    ui = ui::ScriptedUi({answer});
    TFRMCONFIG& form = open();
    form.BtnAlterarClick();
    form.btnimportaClick();
    Lines expected = {
        "[Deseja Continuar?] As configurações de incorporação da entidade 020100-X será "
        "substituida pela entidade 010100 - CÂMARA MUNICIPAL encontrada nos arquivos!"};
    // With "sim" the row becomes the imported 010100, with its name, type C and the files' account
    // 5001-7, and its supplier is empty. With "nao" it keeps 020100 and 1001-0.
    if (answer == "sim") expected.push_back(kImported);
    EXPECT_EQ(ui.lines(), expected);
    EXPECT_EQ(form.FieldText("CODLO"), answer == "sim" ? "010100" : "020100");
    form.BitBtn4Click();
    EXPECT_EQ(configRows(), Lines{answer == "sim" ? "010100|CÂMARA MUNICIPAL|C|2||5001-7|"
                                                  : "020100|X||2||1001-0|"});
  }
}

// A folder that does not exist makes open(1) ask whether to continue instead of importing. The
// "nao" answer leaves CODLO empty.
TEST_F(SettingsForm, AnImportFromAFolderThatDoesNotAnswerAsksFirst) {
  fileSetFolder = (folder / "nada").string() + "/";
  ui = ui::ScriptedUi({"nao"});
  TFRMCONFIG& form = open(1);
  EXPECT_EQ(ui.lines(), Lines{"[Continuar?] Informe na tela inicial a pasta contendo os "
                              "arquivos de incorporação gerados na entidade!"});
  EXPECT_EQ(form.FieldText("CODLO"), "");
  form.BitBtn5Click();
  EXPECT_EQ(form.PAGINA, "LISTA");
  EXPECT_TRUE(form.QLocal.isEmpty());
  // With present false, starting a new row stops after one box, and CODLO stays empty.
  present = false;
  ui = ui::ScriptedUi({"sim"});
  form.BtnIncluirClick();
  EXPECT_EQ(ui.lines().size(), 1u) << "a failed presence check ends the import";
  EXPECT_EQ(form.FieldText("CODLO"), "");
}

// Leaving the local code edit fills NOMECODLO, and a valid account passes with no box. An unknown
// account or entity opens the lookup: cancelling it changes nothing, and ok on entity 2 writes 2
// into EMPRESA and leaves the focus on DBEMPRESA.
TEST_F(SettingsForm, LeavingTheEditsLooksTheValuesUpAndOpensTheLookupWhenMissing) {
  TFRMCONFIG& form = typedRow("010100", "2", "5001-7");
  form.dblocalExit();
  EXPECT_EQ(form.FieldText("NOMECODLO"), "CÂMARA MUNICIPAL");
  form.dbcontaExit();
  EXPECT_EQ(ui.lines(), Lines{});

  form.SetField("CONTA", "1001-0");
  ui.drive<TfrmlocalizALOCAL>([](TfrmlocalizALOCAL& lookup) { lookup.btncancelaClick(); });
  form.dbcontaExit();
  form.SetField("EMPRESA", "99");
  ui.drive<TfrmlocalizALOCAL>([](TfrmlocalizALOCAL& lookup) {
    lookup.cdsAux.locate("EMPRESA", {2});
    lookup.btnokClick();
  });
  form.DBEMPRESAExit();
  EXPECT_EQ(form.FieldText("EMPRESA"), "2");
  EXPECT_EQ(form.ActiveControl, "DBEMPRESA");
  EXPECT_EQ(ui.lines(), (Lines{"<FrmLocalizaLocal>", "</FrmLocalizaLocal cancelar>",
                               "<FrmLocalizaLocal>", "</FrmLocalizaLocal ok>"}));
}

// The account lookup first demands an entity and focuses DBEMPRESA. For entity 3, which has no
// current account, it warns, still opens the lookup, and leaves CONTA empty after ok.
TEST_F(SettingsForm, TheAccountLookupWantsTheEntityFirst) {
  TFRMCONFIG& form = typedRow("010100", "", "");
  form.BTNCONSULTA2Click();
  EXPECT_EQ(ui.lines(), Lines{"[Atencao] Informe o codigo da Entidade a ser incorporada!"});
  EXPECT_EQ(form.ActiveControl, "DBEMPRESA");
  ui = ui::ScriptedUi();
  form.SetField("EMPRESA", "3");
  ui.drive<TfrmlocalizALOCAL>([](TfrmlocalizALOCAL& lookup) { lookup.btnokClick(); });
  form.BTNCONSULTA2Click();
  EXPECT_EQ(ui.lines(),
            (Lines{"[Atenção] Não foi encontrada nenhuma conta corrente para a entidade 3! Entre "
                   "no modulo contas, na entidade 3, menu conta corrente e cadastre uma conta "
                   "para essa entidade! ",
                   "<FrmLocalizaLocal>", "</FrmLocalizaLocal ok>"}));
  EXPECT_EQ(form.FieldText("CONTA"), "");
}

}  // namespace
}  // namespace incorpora::testing
