/*
 * Builds the main form for the program's mode. That is either the generator form with its window,
 * or the incorporation form with booked stages, its modal screens and its window. The window is
 * registered under the form's name, so boxes owned by that form open over it, and it becomes the
 * ui's main window.
 */
#include "gui/main_form.h"

#include "app/tdm.h"
#include "gui/generator_window.h"
#include "gui/incorporation_window.h"
#include "gui/qt_ui.h"
#include "incorporation/run/booked_stages.h"
#include "settings/frm_config.h"
#include "verification/entities_situation.h"

namespace incorpora::gui {

namespace {

// The incorporation form's settings and verification screens, shown modally.
void connectScreens(MainForm& form, app::TDM& dm, QtUi& ui) {
  incorporation::TFRMINCORPORA& f = *form.incorporation;
  // The lambdas keep references to f, dm and ui, which must live as long as the form. Each call
  // builds a new settings form, with insertMode passed as 1 and otherwise 0.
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
  // The verification form is made once and reused by every call; Prepare hands it the folder,
  // month and files each time.
  form.verification = std::make_unique<verification::TFrmChekInc>(dm, ui);
  f.ShowVerificationScreen = [check = form.verification.get(), &dm, &ui](const std::string& folder,
                                                                         int month, auto files) {
    // std::stoi throws when the client text MEXER does not start with a number.
    check->Prepare(folder, month, std::stoi(dm.ClientText("MEXER")), std::move(files));
    ui.showModal(*check);
  };
}

}  // namespace

MainForm CreateMainForm(app::Mode mode, app::TDM& dm, QtUi& ui) {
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

}  // namespace incorpora::gui
