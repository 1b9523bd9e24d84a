/*
 * Handlers of the incorporation form. They show the version and build requests for a run through
 * run_ or for an undo through Desincorporar. They also build an observer through which the run
 * updates bars and status and asks about Cancel. BtnCancelar.Tag is the shared cancel flag: the
 * button sets it to 1, and each start resets it to 0. running_ and closeAfterRun_ let a Cancel
 * pressed during a run close the form only after the run ends, and setRunning disables the buttons
 * while a run is going.
 */
#include "incorporation/run/frm_incorpora.h"

#include <exception>

#include "app/application.h"
#include "app/tdm.h"
#include "common/category_forms.h"
#include "common/text_helpers.h"
#include "common/version.h"
#include "incorporation/revenue/credit_orders.h"
#include "incorporation/undo/deincorporation.h"
#include "interchange/file_set.h"

namespace incorpora::incorporation {

// An index outside the items gives an empty string.
std::string TFRMINCORPORA::ComboBox::Text() const {
  return ItemIndex >= 0 && ItemIndex < static_cast<int>(Items.size()) ? Items[ItemIndex] : "";
}

TFRMINCORPORA::TFRMINCORPORA(app::TDM& dm, ui::Port& ui) : dm_(dm), ui_(ui), run_(dm, ui) {}

TFRMINCORPORA::~TFRMINCORPORA() = default;

void TFRMINCORPORA::FormShow() {
  Caption = "Módulo de Incorporação: Versão:" + Trim(ExeVersionText());
  ExecutionLevel = ReadExecutionLevel(dm_.Conexao.db());
  try {
    // The version is read a second time inside the try, so that a failure shows a message before
    // it is rethrown.
    princAtual = Trim(ExeVersionText());
  } catch (const std::exception& e) {
    ui_.showMessage(ui::plainMessage(
        std::string("Erro ao carregar versão do sistema: O seguinte erro ocorreu:") + e.what()));
    throw;
  }
}

void TFRMINCORPORA::btnconfigClick() { ShowSettingsScreen(btnconfig.Tag == 1); }

void TFRMINCORPORA::Button1Click() {
  std::string monthName = combomes.Text();
  // month is 0 when nothing or an empty item is picked. std::stoi throws on a non-numeric MEXER
  // before any button is disabled.
  DeincorporationRequest request{.folder = ComboBox1,
                                 .month = monthName.empty() ? 0 : combomes.ItemIndex + 1,
                                 .monthName = monthName,
                                 .year = std::stoi(dm_.ClientText("MEXER")),
                                 .chdiario = chdiario.Checked,
                                 .present = [this] { return PEGADODISQUETE(); },
                                 .ORDENS_CREDITO = CreditOrderReconciliation(dm_, ui_),
                                 .BtnCancelarTag = &BtnCancelar.Tag};
  // Like a run: Cancel becomes a request the undo's checks ask about, never a close, and a
  // request left from earlier is not taken for one.
  BtnCancelar.Tag = 0;
  setRunning(true);
  try {
    // On an exception the buttons are re-enabled and any pending close is dropped before
    // rethrowing, the same as the normal path below.
    Desincorporar(dm_, ui_, request);
  } catch (...) {
    setRunning(false);
    closeAfterRun_ = false;
    throw;
  }
  setRunning(false);
  closeAfterRun_ = false;
}

void TFRMINCORPORA::chdiarioClick() {
  if (chdiario.Checked) WarnJournalOnly(ui_);
}

void TFRMINCORPORA::btncancelarClick() {
  BtnCancelar.Tag = 1;
  // During a run the click is a request: the run's next row asks, and Yes closes the form
  // once the end-of-run work is done.
  if (running_) {
    closeAfterRun_ = true;
    return;
  }
  // With no OnClose handler, Cancel ends the application.
  FormClose();
  if (OnClose) {
    OnClose();
  } else {
    dm_.app().Terminate();
  }
}

void TFRMINCORPORA::FormClose() {}

void TFRMINCORPORA::setRunning(bool on) {
  running_ = on;
  BtnGerar.Enabled = !on;
  Button1.Enabled = !on;
  BitBtn1.Enabled = !on;
  btnconfig.Enabled = chdiario.Enabled = btnsituacao.Enabled = !on;
  OnRepaint();
}

IncorporationRequest TFRMINCORPORA::request() const {
  // -1 means nothing is picked, 0 means the empty item, and otherwise the value is 1 to 12.
  int month = combomes.ItemIndex < 0 ? -1 : combomes.Text().empty() ? 0 : combomes.ItemIndex + 1;
  return {.folder = ComboBox1, .month = month, .journalOnly = chdiario.Checked};
}

IncorporationObserver TFRMINCORPORA::observer() {
  // The bars are handed to the run in this order.
  IncorporationObserver view{.bars = {BAR3, Bar1, BAR2, BAR4, BAR5}};
  view.status = [this](const std::string& text) { Status.Caption = text; };
  view.repaint = [this] { OnRepaint(); };
  view.cancelRequested = [this] { return BtnCancelar.Tag == 1; };
  view.cancelWithdrawn = [this] {
    BtnCancelar.Tag = 0;
    closeAfterRun_ = false;
  };
  view.running = [this](bool on) {
    // Starting a run clears any earlier cancel request.
    if (on) BtnCancelar.Tag = 0;
    setRunning(on);
  };
  view.openSettings = [this](bool insertMode) {
    btnconfig.Tag = insertMode ? 1 : 0;
    btnconfigClick();
  };
  view.openVerification = [this](const std::string& folder, int month, FileSetPtr files) {
    ShowVerificationScreen(folder, month, std::move(files));
  };
  return view;
}

// "&Incorporar": the run of the chosen month, the form showing its progress and questions.
void TFRMINCORPORA::btngerarClick() {
  Incorporated = false;
  closeAfterRun_ = false;
  btnconfig.Tag = 0;
  run_.Stages = Stages;
  IncorporationObserver view = observer();
  IncorporationOutcome outcome = run_.run(request(), view);
  Run = run_.context();
  Files = run_.files();
  // Values are replaced only when the run produced them, so earlier ones are kept otherwise.
  if (!run_.entity().empty()) EMPRESASTR = run_.entity();
  if (!run_.fiscalYear().empty()) FiscalYear = run_.fiscalYear();
  if (run_.selectedMonth() > 0) SelectedMonth = run_.selectedMonth();
  Incorporated = outcome.finished;
  if (Incorporated) BtnCancelar.Caption = "Fechar";
  // Cancel pressed during the run and confirmed: the form closes now that the run is over.
  if (closeAfterRun_) {
    closeAfterRun_ = false;
    // running_ is false by now, so this second click closes the form.
    btncancelarClick();
  }
}

bool TFRMINCORPORA::verificaconfig() {
  IncorporationObserver view = observer();
  // Only checks the settings for the current request; it also picks up the file set and the
  // entity.
  bool ok = run_.checkSettings(request(), view);
  Files = run_.files();
  if (!run_.entity().empty()) EMPRESASTR = run_.entity();
  return ok;
}

void WarnJournalOnly(ui::Port& ui) {
  ui.showMessage(
      appBox("Marcando essa opção é possível incorporar apenas a movimentação do diário do periodo "
             "especificado! Sem alterar os demais dados já incorporados! Será apagado apenas a "
             "movimentação contábil(modulo diário) do periodo especificado da entidade e será "
             "incorporado novamente!",
             "Atenção", ui::Icon::Warning));
}

}  // namespace incorpora::incorporation
