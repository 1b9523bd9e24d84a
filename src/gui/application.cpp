#include "gui/application.h"

#include <QSocketNotifier>

#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/startup.h"
#include "app/tdm.h"
#include "gui/gui_application.h"
#include "gui/main_form.h"
#include "gui/qt_ui.h"
#include "gui/settings_views.h"
#include "gui/verification_window.h"
#include "platform/os/termination.h"

namespace incorpora::gui {

namespace {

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
  MainForm form = CreateMainForm(*mode, *dm, ui);
  form.window->show();
  return termination.made() ? 0 : qt.exec();
}

}  // namespace incorpora::gui
