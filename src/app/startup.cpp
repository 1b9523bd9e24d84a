/*
 * Start-up helpers: the launch mode is read from the command line, and the data module is returned
 * even when its creation fails.
 */
#include "app/startup.h"

#include "app/application.h"
#include "app/tdm.h"

namespace incorpora::app {

std::optional<Mode> ModeFromParameters(const std::vector<std::string>& parameters) {
  // Index 2 is the third entry. Only the exact text "1" or "2" selects a mode, so " 1" or "01"
  // gives none.
  if (parameters.size() < 3) return std::nullopt;
  if (parameters[2] == "1") return Mode::Generator;
  if (parameters[2] == "2") return Mode::Incorporation;
  return std::nullopt;
}

ui::Message WrongModeMessage() {
  ui::Message m;
  m.text = "Esse módulo só pode ser executado pelo módulo principal do Sistema!";
  m.caption = "Atenção";
  m.icon = ui::Icon::Warning;
  return m;
}

std::unique_ptr<TDM> CreateDataModule(Application& app) {
  auto dm = std::make_unique<TDM>(app);
  try {
    dm->DataModuleCreate();
  } catch (...) {
    app.HandleException(std::current_exception());
  }
  return dm;
}

}  // namespace incorpora::app
