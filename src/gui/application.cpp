#include "gui/application.h"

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

namespace incorpora::gui {

namespace {

// The mode's form and its window; the window is the main one, closing it ends the program.
struct MainForm {
  std::unique_ptr<generator::TFrmGeraArquivo> generator;
  std::unique_ptr<incorporation::TFRMINCORPORA> incorporation;
  std::unique_ptr<QWidget> window;
};

MainForm createMainForm(app::Mode mode, app::TDM& dm, QtUi& ui) {
  MainForm form;
  if (mode == app::Mode::Generator) {
    form.generator = std::make_unique<generator::TFrmGeraArquivo>(dm, ui);
    form.window = std::make_unique<GeneratorWindow>(*form.generator);
    ui.registerForm(generator::TFrmGeraArquivo::kName, form.window.get());
  } else {
    form.incorporation = std::make_unique<incorporation::TFRMINCORPORA>(dm, ui);
    form.window = std::make_unique<IncorporationWindow>(*form.incorporation);
    ui.registerForm(incorporation::TFRMINCORPORA::kName, form.window.get());
  }
  ui.setMainWindow(form.window.get());
  return form;
}

}  // namespace

int runApplication(int argc, char** argv) {
  GuiApplication qt(argc, argv);
  QtUi ui;
  registerSettingsViews(ui);
  registerVerificationView(ui);
  app::Application app(ui, app::Installation::current());
  qt.setHandler(&app);

  std::unique_ptr<app::TDM> dm = app::CreateDataModule(app);
  std::optional<app::Mode> mode =
      app::ModeFromParameters(std::vector<std::string>(argv + 1, argv + argc));
  if (!mode) {
    ui.showMessage(app::WrongModeMessage());
    return 1;
  }
  if (app.Terminated()) return 1;
  MainForm form = createMainForm(*mode, *dm, ui);
  form.window->show();
  return qt.exec();
}

}  // namespace incorpora::gui
