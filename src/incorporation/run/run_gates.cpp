#include <exception>

#include "app/application.h"
#include "app/tdm.h"
#include "common/catalogue.h"
#include "common/category_forms.h"
#include "common/month_marks.h"
#include "common/month_names.h"
#include "incorporation/run/column_checks.h"
#include "incorporation/run/entity_claim.h"
#include "incorporation/run/incorporation_run.h"
#include "interchange/file_set.h"
#include "interchange/file_set_checks.h"
#include "interchange/file_set_entity.h"
#include "interchange/file_set_folder.h"

namespace incorpora::incorporation {

IncorporationRun::IncorporationRun(app::TDM& dm, ui::Port& ui) : dm_(dm), ui_(ui) {}

IncorporationRun::~IncorporationRun() = default;

ui::Message formBox(std::string text, std::string caption, ui::Icon icon, ui::Buttons buttons) {
  return ui::formMessage(kIncorporationForm, std::move(text), std::move(caption), icon, buttons);
}

ui::Message appBox(std::string text, std::string caption, ui::Icon icon, ui::Buttons buttons) {
  ui::Message m = formBox(std::move(text), std::move(caption), icon, buttons);
  m.owner = ui::Owner::application();
  return m;
}

namespace {

// The run's observer for one call, let go however the call ends.
class Watching {
 public:
  Watching(IncorporationObserver*& view, IncorporationObserver& observer) : view_(view) {
    view_ = &observer;
  }
  ~Watching() { view_ = nullptr; }
  Watching(const Watching&) = delete;
  Watching& operator=(const Watching&) = delete;

 private:
  IncorporationObserver*& view_;
};

}  // namespace

IncorporationOutcome IncorporationRun::run(const IncorporationRequest& request,
                                           IncorporationObserver& observer) {
  request_ = request;
  Watching watching(view_, observer);
  return gates();
}

bool IncorporationRun::checkSettings(const IncorporationRequest& request,
                                     IncorporationObserver& observer) {
  request_ = request;
  Watching watching(view_, observer);
  readContext();
  return verificaconfig();
}

// The city hall's execution level and fiscal year, and the file set read once: the checks and
// the run see this set even if the folder is rewritten meanwhile.
void IncorporationRun::readContext() {
  ExecutionLevel = ReadExecutionLevel(dm_.Conexao.db());
  FiscalYear = dm_.OpenCdscliente().value("MEXER").asText();
  dm_.cdscliente.close();
  Files = request_.files
              ? request_.files
              : interchange::FileSet::read(interchange::FileSetFolder(dm_.app(), request_.folder));
}

int IncorporationRun::chosenMonth() const {
  if (request_.month < 0) return 0;
  if (request_.month > 0) return request_.month;
  // The empty item: the file's last month, the one month every step of the run then uses.
  return Files ? Files->lastMonth() : 0;
}

// The gates before a run; any of them stops with the database as it was.
IncorporationOutcome IncorporationRun::gates() {
  for (ProgressBar* bar : {&view_->bars.BAR3, &view_->bars.Bar1, &view_->bars.BAR2,
                           &view_->bars.BAR4, &view_->bars.BAR5})
    bar->Position = 0;
  if (!settingsExist()) {
    ui_.showMessage(
        formBox("As configurações iniciais não foram definidas", "Atenção", ui::Icon::None));
    view_->openSettings(true);
    return {};
  }
  upgradeSchema();
  readContext();
  if (!FileSetPresent(dm_, ui_, request_.folder, chosenMonth())) return {};
  if (!fileSetSound()) return {};
  if (!verificaconfig()) return {};
  // Held until the run ends: a second run for the same entity, from any process, is refused.
  auto claim = ClaimEntity(dm_, Entity.number());
  if (!claim) {
    ui_.showMessage(formBox(kEntityBusy, "Atenção", ui::Icon::Warning));
    return {};
  }
  const int month = chosenMonth();
  if (request_.journalOnly) {
    ui::Message question =
        appBox("A opção marcada irá incorporar apenas o movimento contábil. Deseja continuar?",
               "Atenção", ui::Icon::None, ui::Buttons::YesNo);
    question.defaultButton = ui::Answer::No;
    if (ui_.showMessage(question) != ui::Answer::Yes) return {};
  } else if (laterMonthIncorporated(month) || monthMissingFromFile(month) ||
             earlierMonthMissing(month) || !everyRowMatched(month)) {
    return {};
  }
  IncorporationOutcome outcome;
  outcome.finished = INCORPORAR();
  outcome.unfinished = monthMarked_;
  outcome.month = SelectedMonth;
  return outcome;
}

namespace {

// The lines after the heading, at most 20 of them.
std::string listedLines(const std::vector<std::string>& lines) {
  constexpr std::size_t kShown = 20;
  std::string text;
  for (std::size_t i = 0; i < lines.size() && i < kShown; ++i) text += "\r" + lines[i];
  if (lines.size() > kShown)
    text += "\r(e mais " + std::to_string(lines.size() - kShown) + " fichas)";
  return text;
}

}  // namespace

// Every budget row of the month finds an allocation of the entity of its own before anything is
// booked: a row that finds none would leave the month's books short, and rows that find the same
// one would book over each other.
bool IncorporationRun::everyRowMatched(int month) {
  RunContext probe;
  probe.files = Files;
  probe.month = month;
  probe.FiscalYear = FiscalYear;
  probe.entity = Entity;
  probe.ExecutionLevel = ExecutionLevel;
  const BudgetRowMatches matches = Stages->matchBudgetRows(probe);
  const std::string rows = "As seguintes fichas do mês de \"" + MonthNames.at(month - 1) + "\" ";
  std::string text;
  if (!matches.unmatched.empty()) {
    text = rows + "não têm ficha correspondente da entidade " + Entity.text() +
           " na prefeitura e nada foi incorporado:" + listedLines(matches.unmatched) +
           "\rSOLUÇÃO: INCLUA AS FICHAS COM AS CARACTERISTICAS ACIMA NA PREFEITURA, NA ENTIDADE " +
           Entity.text() + ".";
  } else if (!matches.shared.empty()) {
    text = rows + "correspondem a uma mesma ficha da entidade " + Entity.text() +
           " na prefeitura e nada foi incorporado:" + listedLines(matches.shared) +
           "\rSOLUÇÃO: CADA FICHA DA ENTIDADE DEVE TER SUA PRÓPRIA FICHA NA PREFEITURA, NA "
           "ENTIDADE " +
           Entity.text() +
           ", COM AS MESMAS CARACTERISTICAS E A MESMA DOTAÇÃO INICIAL. FICHAS DA ENTIDADE IGUAIS "
           "EM TODAS ESSAS CARACTERISTICAS DEVEM SER DIFERENCIADAS NA ENTIDADE, E O ARQUIVO GERADO "
           "NOVAMENTE.";
  } else {
    return true;
  }
  ui_.showMessage(formBox(text, "Incorporação cancelada!", ui::Icon::Error));
  return false;
}

void IncorporationRun::checkCancel() {
  view_->repaint();
  ui_.processEvents();
  if (!view_->cancelRequested()) return;
  if (ui_.showMessage(formBox("Cancelar incorporação?", "Cancelar?", ui::Icon::None,
                              ui::Buttons::YesNo)) == ui::Answer::Yes) {
    ui_.showMessage(
        formBox("Incorporação cancelada pelo usuário!", "CANCELADA!!!", ui::Icon::None));
    throw RunCancelled{};
  }
  view_->cancelWithdrawn();
}

bool IncorporationRun::settingsExist() {
  if (!dm_.qrAtualiza.OpenOne("SELECT * FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='CONFIG'"))
    return false;
  return dm_.qrAtualiza.OpenOne("SELECT * FROM CONFIG").has_value();
}

void IncorporationRun::upgradeSchema() {
  AddMissingColumn(dm_.Conexao.db(), "CONFIG", "CONTA VARCHAR(16)");
  AddMissingColumn(dm_.Conexao.db(), "DESPES", "INCORPORADO VARCHAR(1)");
}

// Months go in order: a later month that already holds the entity's budget commitments must be
// de-incorporated first. "+0" makes the read start from the entity's allocations, not from every
// commitment of the city hall by date.
bool IncorporationRun::laterMonthIncorporated(int month) {
  auto row = dm_.qrAtualiza.OpenOne(
      "SELECT MAX (EXTRACT(MONTH FROM DESPES.DATAE)) AS MES FROM DESPES INNER JOIN DESDIS ON "
      "DESDIS.FICHA+0=DESPES.FICHA WHERE (DESDIS.BALCO IS NULL OR DESDIS.BALCO NOT LIKE '3211%' ) "
      "AND DESPES.VADEM<>0 AND DESDIS.EMPRESA= ? AND EXTRACT(MONTH FROM DESPES.DATAE)>? AND "
      "DESPES.DATAE+0 > ?",
      {Entity.number(), month, text::Date{std::stoi(FiscalYear), 1, 1}});
  std::int64_t later = row ? (*row)["MES"].asInt() : 0;
  if (later <= 0) return false;
  std::string m = std::to_string(later);
  ui_.showMessage(
      appBox("Primeiramente devem ser desincorporados os meses superiores a esse! Pois já existe "
             "incorporação até o mês " +
                 m + ". Portanto é necessário primeiramente desincorporar o mês " + m + ".",
             "Atenção", ui::Icon::Warning));
  return true;
}

// Months go in order from the first one this module marked for the entity: a month whose
// predecessor did not finish would leave that month's own movements (revenue, journal) unbooked.
bool IncorporationRun::earlierMonthMissing(int month) {
  auto marks = MonthMarks(dm_.Conexao.db(), Entity.number());
  if (marks.empty()) return false;
  for (int m = marks.begin()->first; m < month; ++m) {
    auto mark = marks.find(m);
    if (mark != marks.end() && mark->second == MonthState::Finished) continue;
    ui_.showMessage(appBox("Primeiramente deve ser incorporado o mês de \"" + MonthNames.at(m - 1) +
                               "\"! O mês de \"" + MonthNames.at(month - 1) +
                               "\" só pode ser incorporado depois dele.",
                           "Atenção", ui::Icon::Warning));
    return true;
  }
  return false;
}

// An older generator's files lack columns: the person is told so in the words of each check,
// and the refusal that follows lists them.
void IncorporationRun::versionColumns() {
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
bool IncorporationRun::fileSetSound() {
  const int month = chosenMonth();
  interchange::FileSetExpectation expected{.fiscalYear = std::stoi(FiscalYear), .month = month};
  for (int m = 1; m <= month; ++m) expected.journalMonths.push_back(m);
  interchange::ExpectEntity(dm_.Conexao.db(), *Files, expected);
  versionColumns();
  auto faults = interchange::CheckFileSet(*Files, expected);
  if (faults.empty()) return true;
  ui_.showMessage(formBox(interchange::RefusalText(request_.folder, faults),
                          "Incorporação cancelada!", ui::Icon::Error));
  return false;
}

// The month list runs from January to the file's last month: a month the file lacks would annul
// what earlier runs booked and book nothing in its place.
bool IncorporationRun::monthMissingFromFile(int month) {
  dataset::Dataset rows;
  Files->load(rows, interchange::kSummaryFile, "MES=" + std::to_string(month));
  if (!rows.isEmpty()) return false;
  ui_.showMessage(appBox("O arquivo de incorporação não contém o mês de \"" +
                             MonthNames.at(month - 1) + "\"! Gere novamente o arquivo na entidade.",
                         "Atenção", ui::Icon::Warning));
  return true;
}

}  // namespace incorpora::incorporation
