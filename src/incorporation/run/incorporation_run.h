#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "incorporation/run/entity_code.h"
#include "incorporation/run/run_context.h"
#include "incorporation/run/run_stages.h"
#include "interchange/file_set_reader.h"
#include "platform/dataset/dataset.h"
#include "platform/ui/port.h"

namespace incorpora::app {
class TDM;
}

namespace incorpora::incorporation {

// The window a run's boxes belong to.
inline constexpr const char* kIncorporationForm = "FRMINCORPORA";
// The labels of the run's bars, top to bottom.
inline constexpr std::array<const char*, 5> kBarLabels = {
    "DOTAÇÃO . . :", "ORÇAMENTARIA:", "EXTRA . . . :", "RESTOS  . . :", "MOV CONTABIL:"};

using FileSetPtr = std::shared_ptr<const interchange::FileSet>;

// One month of one entity's file set to incorporate.
struct IncorporationRequest {
  std::string folder{};  // as the person typed or chose it
  int month = -1;        // 1..12; 0: the file's last month; -1: none chosen
  bool journalOnly = false;
  // The set as the caller read it already; without it the run reads the folder's.
  FileSetPtr files{};
};

// The bars a run drives, top to bottom: decrees, budget rows, extra-budget rows, carried-over
// commitments, journal.
struct ProgressBars {
  ProgressBar& BAR3;
  ProgressBar& Bar1;
  ProgressBar& BAR2;
  ProgressBar& BAR4;
  ProgressBar& BAR5;
};

// What a run shows besides its message boxes, what it asks of the person who started it, and
// the screens it opens.
struct IncorporationObserver {
  ProgressBars bars;
  std::function<void(const std::string&)> status = [](const std::string&) {};
  // Once per row: the window repaints and lets Cancel be pressed.
  std::function<void()> repaint = [] {};
  // Cancel was pressed since the last check; No to the question withdraws the request.
  std::function<bool()> cancelRequested = [] { return false; };
  std::function<void()> cancelWithdrawn = [] {};
  std::function<void(bool)> running = [](bool) {};
  std::function<void(bool insertMode)> openSettings = [](bool) {};
  std::function<void(const std::string& folder, int month, FileSetPtr files)> openVerification =
      [](const std::string&, int, FileSetPtr) {};
};

struct IncorporationOutcome {
  bool finished = false;    // the run reached its end
  bool unfinished = false;  // it changed the books and stopped: the month stays marked
  int month = 0;
};

// The incorporation of one month as a use case: the gates (settings, file set read once and
// checked, settings check, claim, month order), then the run and its end-of-run work. The form
// and the command line call it with a request and an observer.
class IncorporationRun {
 public:
  IncorporationRun(app::TDM& dm, ui::Port& ui);
  ~IncorporationRun();

  std::shared_ptr<RunStages> Stages = std::make_shared<RunStages>();

  IncorporationOutcome run(const IncorporationRequest& request, IncorporationObserver& observer);
  // The settings check alone, over the request's file set.
  bool checkSettings(const IncorporationRequest& request, IncorporationObserver& observer);

  // The last run's state, its file set and the entity's company as the form shows it.
  const RunContext& context() const { return Run; }
  const FileSetPtr& files() const { return Files; }
  std::string entity() const { return Entity.text(); }
  const std::string& fiscalYear() const { return FiscalYear; }
  int selectedMonth() const { return SelectedMonth; }

 private:
  IncorporationOutcome gates();
  void readContext();
  bool settingsExist();
  void upgradeSchema();
  int chosenMonth() const;
  bool fileSetSound();
  void versionColumns();
  bool verificaconfig();
  bool laterMonthIncorporated(int month);
  bool monthMissingFromFile(int month);
  bool earlierMonthMissing(int month);
  bool everyRowMatched(int month);
  bool INCORPORAR();
  bool confirmOpening();
  bool runSteps();
  bool bookTheMonth();
  void readCompany(const std::string& codlo);
  void readSettings(const std::string& codlo);
  bool supplierAndAccountSet();
  void budgetRows();
  void finalApply();
  void journalOfEarlierMonths();
  void journalOnlyRun();
  void offerAmendments();
  void advanceLocks();
  void endOfRunWork();
  void tellUnfinished();
  void checkCancel();
  void showEnd();
  app::TDM& dm_;
  ui::Port& ui_;
  IncorporationRequest request_;
  IncorporationObserver* view_ = nullptr;

  FileSetPtr Files;
  RunContext Run;
  EntityCode Entity;
  std::string FiscalYear;
  std::string ExecutionLevel = "E";
  int SelectedMonth = 0;
  // The amendments of the month that the city hall types by hand.
  dataset::Dataset cdsAltdo;
  // The run marked its month unfinished: it changed the books and has not reached its end.
  bool monthMarked_ = false;
};

// A box of the incorporation window, and one it shows over the application.
ui::Message formBox(std::string text, std::string caption, ui::Icon icon,
                    ui::Buttons buttons = ui::Buttons::Ok);
ui::Message appBox(std::string text, std::string caption, ui::Icon icon,
                   ui::Buttons buttons = ui::Buttons::Ok);

// The file set's files in the folder (the drive answering, the four fixed files, the journals of
// months 1 to `months`), each missing one shown as the form shows it; FiscalYear aside.
bool FileSetPresent(app::TDM& dm, ui::Port& ui, const std::string& folder, int months);

// What ticking "Apenas movimento contábil" tells the person.
void WarnJournalOnly(ui::Port& ui);

// The version record of a file set (empty when the folder has none) against the running
// version; a conflict asks whether to go on.
bool FileSetVersionAccepted(ui::Port& ui, dataset::Dataset& version, const std::string& running);

}  // namespace incorpora::incorporation
