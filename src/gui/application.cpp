#include "gui/application.h"

#include <QSocketNotifier>

#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/startup.h"
#include "app/tdm.h"
#include "gui/generator_window.h"
#include "gui/gui_application.h"
#include "gui/incorporation_window.h"
#include "gui/qt_ui.h"
#include "gui/settings_views.h"
#include "gui/verification_window.h"
#include "incorporation/booked_stages.h"
#include "platform/os/termination.h"
#include "settings/frm_config.h"
#include "verification/entities_situation.h"
#include "verification/frm_chek_inc.h"

namespace incorpora::gui {

namespace {

// The mode's form and its window; the window is the main one, closing it ends the program.
struct MainForm {
  std::unique_ptr<generator::TFrmGeraArquivo> generator;
  std::unique_ptr<incorporation::TFRMINCORPORA> incorporation;
  std::unique_ptr<verification::TFrmChekInc> verification;
  std::unique_ptr<QWidget> window;
};

// The incorporation form's settings and verification screens, shown modally.
void connectScreens(MainForm& form, app::TDM& dm, QtUi& ui) {
  incorporation::TFRMINCORPORA& f = *form.incorporation;
  f.ShowSettingsScreen = [&f, &dm, &ui](bool insertMode) {
    settings::TFRMCONFIG cfg(dm, ui,
                             {[&f] { return f.ComboBox1; }, [&f] { return f.PEGADODISQUETE(); }},
                             insertMode ? 1 : 0);
    ui.showModal(cfg);
  };
  f.ShowEntitiesSituation = [&dm, &ui] {
    ui.previewReport(
        verification::SituationReport(dm, verification::EntitiesSituation(dm, ui, {})));
  };
  form.verification = std::make_unique<verification::TFrmChekInc>(dm, ui);
  f.ShowVerificationScreen = [check = form.verification.get(), &dm, &ui](const std::string& folder,
                                                                         int month, auto files) {
    check->Prepare(folder, month, std::stoi(dm.ClientText("MEXER")), std::move(files));
    ui.showModal(*check);
  };
}

MainForm createMainForm(app::Mode mode, app::TDM& dm, QtUi& ui) {
  MainForm form;
  if (mode == app::Mode::Generator) {
    form.generator = std::make_unique<generator::TFrmGeraArquivo>(dm, ui);
    form.window = std::make_unique<GeneratorWindow>(*form.generator);
    ui.registerForm(generator::TFrmGeraArquivo::kName, form.window.get());
  } else {
    form.incorporation = std::make_unique<incorporation::TFRMINCORPORA>(dm, ui);
    form.incorporation->Stages = std::make_shared<incorporation::BookedStages>(dm, ui);
    connectScreens(form, dm, ui);
    form.window = std::make_unique<IncorporationWindow>(*form.incorporation);
    ui.registerForm(incorporation::TFRMINCORPORA::kName, form.window.get());
  }
  ui.setMainWindow(form.window.get());
  return form;
}

// Asked to end (a logout, Ctrl+C), the program leaves its event loops and ends as when its
// window is closed: the database is detached on the way out. A request heard before the main
// loop runs is kept for it.
class TerminationRequest {
 public:
  TerminationRequest() {
    int requests = os::terminationRequests();
    if (requests < 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(requests, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
      os::clearTerminationRequests();
      made_ = true;
      QCoreApplication::exit(0);
    });
  }
  bool made() const { return made_; }

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
  bool made_ = false;
};

}  // namespace

int runApplication(int argc, char** argv) {
  // The parameters as given: Qt takes its own options (such as -reverse) out of argv.
  const std::vector<std::string> parameters(argv + 1, argv + argc);
  GuiApplication qt(argc, argv);
  TerminationRequest termination;
  QtUi ui;
  registerSettingsViews(ui);
  registerVerificationView(ui);
  app::Application app(ui, app::Installation::current());
  qt.setHandler(&app);

  std::unique_ptr<app::TDM> dm = app::CreateDataModule(app);
  // The database client took the signals for itself when it loaded.
  os::terminationRequests();
  std::optional<app::Mode> mode = app::ModeFromParameters(parameters);
  if (!mode) {
    ui.showMessage(app::WrongModeMessage());
    return 1;
  }
  if (app.Terminated()) return 1;
  MainForm form = createMainForm(*mode, *dm, ui);
  form.window->show();
  return termination.made() ? 0 : qt.exec();
}

}  // namespace incorpora::gui
