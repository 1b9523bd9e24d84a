/*
 * Drives the settings screen over the CONFIG rows. The constructor binds QLocal and cdsDesFor to
 * their queries and hooks validation into every post; FormShow opens both and may jump straight
 * into insertion. Insert and edit switch PAGINA to CADASTRO. Saving posts the row, which runs
 * QLocalBeforePost, then applies it to the database, while cancelling undoes both the row and any
 * pending change log. Reads and writes of columns go through FieldText and setValue, and
 * rememberedCodlo_ links the start of an edit to the duplicate-unit check.
 */
#include "settings/frm_config.h"

#include "app/application.h"
#include "app/tdm.h"
#include "app/write_error.h"
#include "common/apply_and_commit.h"
#include "platform/dataset/errors.h"
#include "settings/config_tables.h"

namespace incorpora::settings {

TFRMCONFIG::TFRMCONFIG(app::TDM& dm, ui::Port& ui, FileSetFolder folder, int btnconfigTag)
    : FrmLocalizaLocal(dm),
      dm_(dm),
      ui_(ui),
      folder_(std::move(folder)),
      btnconfigTag_(btnconfigTag),
      dspQLocal_(dm.Conexao.db(), "SELECT * FROM CONFIG"),
      dspDesFor_(dm.Conexao.db(), "SELECT codif,nome FROM DESFOR") {
  // Runs in the constructor so CONFIG and CONFIGF exist before FormShow opens QLocal over CONFIG.
  CreateConfigTables(dm.Conexao.db());
  QLocal.setProvider(&dspQLocal_);
  // Every post of QLocal runs the validation first; a refusal throws dataset::Abort out of post.
  QLocal.beforePost = [this](dataset::Dataset&) { QLocalBeforePost(); };
  cdsDesFor.setProvider(&dspDesFor_);
}

ui::Message TFRMCONFIG::message(std::string text, std::string caption, ui::Icon icon,
                                ui::Buttons buttons) const {
  return ui::formMessage(kName, std::move(text), std::move(caption), icon, buttons);
}

void TFRMCONFIG::FormShow() {
  QLocal.open();
  cdsDesFor.open();
  PAGINA = "LISTA";
  // Tag 1 opens the screen already inserting a row and running the import.
  if (btnconfigTag_ == 1) BtnIncluirClick();
}

void TFRMCONFIG::BtnIncluirClick() {
  PAGINA = "CADASTRO";
  // The new row is appended first so the import right after has a row in insert state to fill.
  QLocal.append();
  ActiveControl = "dblocal";
  btnimporta = "Importar Arquivos";
  btnimportaClick();
}

void TFRMCONFIG::BtnAlterarClick() {
  if (QLocal.isEmpty()) return;
  // Kept so QLocalBeforePost can skip the duplicate check when the unit code is left unchanged.
  rememberedCodlo_ = FieldText("CODLO");
  PAGINA = "CADASTRO";
  QLocal.edit();
  btnimporta = "Atualizar pelos Arquivos?";
  ActiveControl = "dblocal";
}

void TFRMCONFIG::BtnExcluirClick() {
  if (QLocal.isEmpty()) return;
  if (ui_.showMessage(message("Deseja excluir configurações de incorporação selecionada abaixo?",
                              "Confirma?", ui::Icon::None, ui::Buttons::YesNo)) != ui::Answer::Yes)
    return;
  std::string codlo = FieldText("CODLO");
  // The unit's CONFIGF rows go before its CONFIG row, then QLocal is closed and reopened so the
  // list no longer shows it.
  dm_.qrAtualiza.ExecSQL("DELETE FROM CONFIGF WHERE CODLO=?", {codlo});
  dm_.qrAtualiza.ExecSQL("DELETE FROM CONFIG WHERE CODLO=?", {codlo});
  QLocal.close();
  QLocal.open();
}

void TFRMCONFIG::BitBtn4Click() {
  auto client = dm_.qrAtualiza.OpenOne("SELECT EMPRESA FROM CADCLI");
  // The city hall's own company, CADCLI.EMPRESA, cannot be the configured entity; a NULL company
  // in CADCLI skips the check.
  if (client && !(*client)["EMPRESA"].isNull() &&
      (*client)["EMPRESA"].asText() == FieldText("EMPRESA")) {
    ui_.showMessage(
        message("A entidade selecionada para incorporação não pode ser a própria "
                "prefeitura!",
                "Atencao", ui::Icon::Warning));
    ActiveControl = "DBEMPRESA";
    return;
  }
  if (editing()) {
    try {
      QLocal.post();
    } catch (const dataset::Abort&) {
      return;
    }
  }
  // A failed apply keeps the page on CADASTRO as well.
  if (!apply()) return;
  PAGINA = "LISTA";
}

// A failed write is shown and the row stays on the page, pending, to be corrected or cancelled.
bool TFRMCONFIG::apply() {
  // The handler stores the exception of the failed update in a local captured by reference, so it
  // is removed right after ApplyAndCommit, before that local goes out of scope.
  std::exception_ptr error;
  QLocal.onReconcileError = [&error](dataset::Dataset&, dataset::UpdateRecord&,
                                     const std::exception&, dataset::ReconcileAction&) {
    error = std::current_exception();
  };
  int failed = ApplyAndCommit(QLocal);
  QLocal.onReconcileError = nullptr;
  if (failed == 0) return true;
  try {
    // Rethrown only to catch it as std::exception for its text; ReportWriteError gets the first
    // say, and the generic box shows only when it declines.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    if (!app::ReportWriteError(dm_.app(), e))
      ui_.showMessage(message("As configurações não foram gravadas!\r" + std::string(e.what()),
                              ui::kApplicationTitle));
  }
  return false;
}

void TFRMCONFIG::BitBtn5Click() {
  if (QLocal.state() == dataset::DatasetState::Insert) {
    // Abandoning an insert deletes the CONFIGF rows of a unit with no saved CONFIG row; a unit
    // already configured keeps its own.
    std::string codlo = FieldText("CODLO");
    if (!unitConfigured(codlo))
      dm_.qrAtualiza.ExecSQL("DELETE FROM CONFIGF WHERE CONFIGF.CODLO=?", {codlo});
  }
  if (editing()) QLocal.cancel();
  // A row whose write failed leaves the change log with the page.
  QLocal.cancelUpdates();
  PAGINA = "LISTA";
}

bool TFRMCONFIG::unitConfigured(const std::string& codlo) {
  // True when any CONFIG row has the unit code.
  return dm_.qrAtualiza.OpenOne("SELECT * FROM CONFIG WHERE CONFIG.CODLO=?", {codlo}).has_value();
}

bool TFRMCONFIG::cityHallHasUnit(const std::string& codlo) {
  // A unit counts only through DESDIS rows whose BALCO is NULL or does not start with 3211.
  return dm_.qrAtualiza
      .OpenOne(
          "SELECT DESDIS.CODLO FROM DESDIS WHERE (DESDIS.BALCO IS NULL OR DESDIS.BALCO NOT "
          "LIKE '3211%') AND DESDIS.CODLO=?",
          {codlo})
      .has_value();
}

void TFRMCONFIG::refuse(const std::string& text, const std::string& control) {
  ui_.showMessage(message(text, "Atenção"));
  ActiveControl = control;
  // The throw stops the post in progress, so the row stays in insert or edit state for the person
  // to correct.
  throw dataset::Abort();
}

void TFRMCONFIG::QLocalBeforePost() {
  std::string codlo = FieldText("CODLO");
  // Checks run in order and the first failure throws, so only one box shows: a unit code of at
  // least 6 characters (e.g. "12345" is refused), then company, then account.
  if (codlo.size() < 6) refuse("Código local deve conter 6 dígitos!", "dblocal");
  if (FieldText("EMPRESA").empty()) refuse("Especifique o codigo da entidade!", "DBEMPRESA");
  if (FieldText("CONTA").empty())
    refuse("Número da conta bancaria para incorporação deve ser informada!", "dbconta");
  bool inserting = QLocal.state() == dataset::DatasetState::Insert;
  // Inserts and edits that changed the code are checked, e.g. editing 010203 into 010204 checks
  // 010204, while keeping 010203 skips it; an insert remembers its code so a later post of the
  // same row, now in edit state, is not refused against itself.
  if (inserting || codlo != rememberedCodlo_) {
    if (unitConfigured(codlo)) refuse("Código local já foi configurado anteriormente!", "dblocal");
    if (inserting) rememberedCodlo_ = codlo;
  }
  // A city hall configures a new entity before it creates the entity's allocations: said, and
  // saved.
  if (!cityHallHasUnit(codlo))
    ui_.showMessage(message("O código local " + codlo +
                                " ainda não tem fichas na prefeitura! Cadastre as fichas da "
                                "entidade antes de incorporar.",
                            "Atenção", ui::Icon::Warning));
}

bool TFRMCONFIG::SetField(const std::string& column, const std::string& text) {
  try {
    // Empty text is stored as NULL; a value the column cannot take raises DatasetError, which is
    // shown and reported as false.
    setValue(column, text.empty() ? db::Value() : db::Value(text));
  } catch (const dataset::DatasetError&) {
    ui_.showMessage(message("\"" + text + "\" não é um valor válido para " + column + "!",
                            ui::kApplicationTitle));
    return false;
  }
  return true;
}

void TFRMCONFIG::setValue(const std::string& column, const db::Value& value) {
  // After a failed write the row is browsed again with its change pending.
  if (!editing()) QLocal.edit();
  QLocal.setValue(column, value);
}

std::string TFRMCONFIG::FieldText(const std::string& column) const {
  // Gives empty text when the dataset has no fields or has no row and none is being inserted, so
  // reads never touch a missing row.
  if (QLocal.fieldCount() == 0 || (QLocal.isEmpty() && !editing())) return "";
  const db::Value& value = QLocal.value(column);
  return value.isNull() ? "" : value.asText();
}

}  // namespace incorpora::settings
