#include "incorporation/frm_incorpora.h"

#include <exception>

#include "app/application.h"
#include "app/tdm.h"
#include "common/month_marks.h"
#include "common/month_names.h"
#include "common/text_helpers.h"
#include "common/version.h"
#include "incorporation/column_checks.h"
#include "incorporation/credit_orders.h"
#include "incorporation/deincorporation.h"
#include "incorporation/entity_claim.h"
#include "interchange/file_set.h"
#include "interchange/file_set_checks.h"

namespace incorpora::incorporation {

std::string TFRMINCORPORA::ComboBox::Text() const {
  return ItemIndex >= 0 && ItemIndex < static_cast<int>(Items.size()) ? Items[ItemIndex] : "";
}

TFRMINCORPORA::TFRMINCORPORA(app::TDM& dm, ui::Port& ui) : dm_(dm), ui_(ui) {}

TFRMINCORPORA::~TFRMINCORPORA() = default;

ui::Message TFRMINCORPORA::message(std::string text, std::string caption, ui::Icon icon,
                                   ui::Buttons buttons) const {
  return ui::formMessage(kName, std::move(text), std::move(caption), icon, buttons);
}

ui::Message TFRMINCORPORA::appMessage(std::string text, std::string caption, ui::Icon icon,
                                      ui::Buttons buttons) const {
  ui::Message m = message(std::move(text), std::move(caption), icon, buttons);
  m.owner = ui::Owner::application();
  return m;
}

void TFRMINCORPORA::FormShow() {
  Caption = "Módulo de Incorporação: Versão:" + Trim(ExeVersionText());
  // The city hall's own parameters when the table holds several companies.
  auto row = dm_.qrAtualiza.OpenOne(
      "SELECT EXECUCAO FROM PARAMORC ORDER BY CASE WHEN EMPRESA = (SELECT FIRST 1 EMPRESA FROM "
      "CADCLI) THEN 0 ELSE 1 END, EMPRESA");
  ExecutionLevel = row && (*row)[0].asText() == "M" ? "M" : "E";
  try {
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
  if (!chdiario.Checked) return;
  ui_.showMessage(appMessage(
      "Marcando essa opção é possível incorporar apenas a movimentação do diário do periodo "
      "especificado! Sem alterar os demais dados já incorporados! Será apagado apenas a "
      "movimentação contábil(modulo diário) do periodo especificado da entidade e será "
      "incorporado novamente!",
      "Atenção", ui::Icon::Warning));
}

void TFRMINCORPORA::btncancelarClick() {
  BtnCancelar.Tag = 1;
  // During a run the click is a request: the run's next row asks, and Yes closes the form
  // once the end-of-run work is done.
  if (running_) {
    closeAfterRun_ = true;
    return;
  }
  FormClose();
  if (OnClose) {
    OnClose();
  } else {
    dm_.app().Terminate();
  }
}

void TFRMINCORPORA::FormClose() { cdsAltdo.close(); }

void TFRMINCORPORA::setRunning(bool on) {
  running_ = on;
  BtnGerar.Enabled = !on;
  Button1.Enabled = !on;
  BitBtn1.Enabled = !on;
  btnconfig.Enabled = chdiario.Enabled = !on;
  OnRepaint();
}

void TFRMINCORPORA::checkCancel() {
  OnRepaint();
  ui_.processEvents();
  if (BtnCancelar.Tag != 1) return;
  if (ui_.showMessage(message("Cancelar incorporação?", "Cancelar?", ui::Icon::None,
                              ui::Buttons::YesNo)) == ui::Answer::Yes) {
    ui_.showMessage(
        message("Incorporação cancelada pelo usuário!", "CANCELADA!!!", ui::Icon::None));
    throw RunCancelled{};
  }
  BtnCancelar.Tag = 0;
  closeAfterRun_ = false;
}

// The gates before a run; any of them stops with the database as it was.
void TFRMINCORPORA::btngerarClick() {
  Incorporated = false;
  closeAfterRun_ = false;
  for (ProgressBar* bar : {&BAR3, &Bar1, &BAR2, &BAR4, &BAR5}) bar->Position = 0;
  btnconfig.Tag = 0;
  if (!settingsExist()) {
    ui_.showMessage(
        message("As configurações iniciais não foram definidas", "Atenção", ui::Icon::None));
    btnconfig.Tag = 1;
    btnconfigClick();
    return;
  }
  upgradeSchema();
  Files.reset();
  if (!PEGADODISQUETE()) return;
  // Read once: the checks and the run see this set even if the folder is rewritten meanwhile.
  Files = interchange::FileSet::read(Folder());
  if (!fileSetSound()) return;
  if (!verificaconfig()) return;
  // Held until the run ends: a second run for the same entity, from any process, is refused.
  auto claim = ClaimEntity(dm_, std::stoll(EMPRESASTR));
  if (!claim) {
    ui_.showMessage(message(kEntityBusy, "Atenção", ui::Icon::Warning));
    return;
  }
  if (chdiario.Checked) {
    ui::Message question =
        appMessage("A opção marcada irá incorporar apenas o movimento contábil. Deseja continuar?",
                   "Atenção", ui::Icon::None, ui::Buttons::YesNo);
    question.defaultButton = ui::Answer::No;
    if (ui_.showMessage(question) != ui::Answer::Yes) return;
  } else if (laterMonthIncorporated(ChosenMonth()) || monthMissingFromFile(ChosenMonth()) ||
             earlierMonthMissing(ChosenMonth())) {
    return;
  }
  Incorporated = INCORPORAR();
  if (Incorporated) BtnCancelar.Caption = "Fechar";
  // Cancel pressed during the run and confirmed: the form closes now that the run is over.
  if (closeAfterRun_) {
    closeAfterRun_ = false;
    btncancelarClick();
  }
}

bool TFRMINCORPORA::settingsExist() {
  if (!dm_.qrAtualiza.OpenOne("SELECT * FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='CONFIG'"))
    return false;
  return dm_.qrAtualiza.OpenOne("SELECT * FROM CONFIG").has_value();
}

void TFRMINCORPORA::upgradeSchema() {
  if (!dm_.qrAtualiza.OpenOne("SELECT * FROM RDB$RELATION_FIELDS WHERE "
                              "RDB$RELATION_NAME='CONFIG' AND RDB$FIELD_NAME='CONTA' "))
    dm_.qrAtualiza.ExecSQL("ALTER TABLE CONFIG ADD CONTA VARCHAR(16)");
  if (!dm_.qrAtualiza.OpenOne("SELECT * FROM RDB$RELATION_FIELDS WHERE "
                              "RDB$RELATION_NAME='DESPES' AND RDB$FIELD_NAME='INCORPORADO' "))
    dm_.qrAtualiza.ExecSQL("ALTER TABLE DESPES ADD INCORPORADO VARCHAR(1)");
}

// Months go in order: a later month that already holds the entity's budget commitments must be
// de-incorporated first.
bool TFRMINCORPORA::laterMonthIncorporated(int month) {
  auto row = dm_.qrAtualiza.OpenOne(
      "SELECT MAX (EXTRACT(MONTH FROM DESPES.DATAE)) AS MES FROM DESPES INNER JOIN DESDIS ON "
      "DESDIS.FICHA=DESPES.FICHA WHERE (DESDIS.BALCO IS NULL OR DESDIS.BALCO NOT LIKE '3211%' ) "
      "AND DESPES.VADEM<>0 AND DESDIS.EMPRESA= ? AND EXTRACT(MONTH FROM DESPES.DATAE)>? AND "
      "DESPES.DATAE > ?",
      {std::stoll(EMPRESASTR), month, text::Date{std::stoi(FiscalYear), 1, 1}});
  std::int64_t later = row ? (*row)["MES"].asInt() : 0;
  if (later <= 0) return false;
  std::string m = std::to_string(later);
  ui_.showMessage(appMessage(
      "Primeiramente devem ser desincorporados os meses superiores a esse! Pois já existe "
      "incorporação até o mês " +
          m + ". Portanto é necessário primeiramente desincorporar o mês " + m + ".",
      "Atenção", ui::Icon::Warning));
  return true;
}

// Months go in order from the first one this module marked for the entity: a month whose
// predecessor did not finish would leave that month's own movements (revenue, journal) unbooked.
bool TFRMINCORPORA::earlierMonthMissing(int month) {
  auto marks = MonthMarks(dm_.Conexao.db(), std::stoll(EMPRESASTR));
  if (marks.empty()) return false;
  for (int m = marks.begin()->first; m < month; ++m) {
    auto mark = marks.find(m);
    if (mark != marks.end() && mark->second == MonthState::Finished) continue;
    ui_.showMessage(appMessage("Primeiramente deve ser incorporado o mês de \"" +
                                   MonthNames.at(m - 1) + "\"! O mês de \"" +
                                   MonthNames.at(month - 1) +
                                   "\" só pode ser incorporado depois dele.",
                               "Atenção", ui::Icon::Warning));
    return true;
  }
  return false;
}

// An older generator's files lack columns: the person is told so in the words of each check,
// and the refusal that follows lists them.
void TFRMINCORPORA::versionColumns() {
  if (Files->has(interchange::kSummaryFile)) {
    const dataset::Dataset& summary = Files->rows(interchange::kSummaryFile);
    CheckQuantas(ui_, summary);
    try {
      CheckLiqAcumulado(ui_, summary);
    } catch (const std::exception&) {
    }
  }
  if (Files->has(interchange::kAmendmentsFile))
    CheckQuantas(ui_, Files->rows(interchange::kAmendmentsFile));
}

// Nothing is booked from a file set that has a fault anywhere: the faults are listed and the
// run does not start.
bool TFRMINCORPORA::fileSetSound() {
  const int month = ChosenMonth();
  interchange::FileSetExpectation expected{.fiscalYear = std::stoi(FiscalYear), .month = month};
  for (int m = 1; m <= month; ++m) expected.journalMonths.push_back(m);
  versionColumns();
  auto faults = interchange::CheckFileSet(*Files, expected);
  if (faults.empty()) return true;
  constexpr std::size_t kShown = 20;
  std::string text = "Os arquivos de incorporação da pasta \"" + ComboBox1 +
                     "\" têm problemas e não serão incorporados. Nada foi alterado.";
  for (std::size_t i = 0; i < faults.size() && i < kShown; ++i)
    text += "\r" + interchange::FaultText(faults[i]);
  if (faults.size() > kShown)
    text += "\r(e mais " + std::to_string(faults.size() - kShown) + " problemas)";
  text += "\rSOLUÇÃO: Gere novamente o arquivo na entidade.";
  ui_.showMessage(message(text, "Incorporação cancelada!", ui::Icon::Error));
  return false;
}

// The month list runs from January to the file's last month: a month the file lacks would annul
// what earlier runs booked and book nothing in its place.
bool TFRMINCORPORA::monthMissingFromFile(int month) {
  dataset::Dataset rows;
  Files->load(rows, interchange::kSummaryFile, "MES=" + std::to_string(month));
  if (!rows.isEmpty()) return false;
  ui_.showMessage(appMessage("O arquivo de incorporação não contém o mês de \"" +
                                 MonthNames.at(month - 1) +
                                 "\"! Gere novamente o arquivo na entidade.",
                             "Atenção", ui::Icon::Warning));
  return true;
}

}  // namespace incorpora::incorporation
