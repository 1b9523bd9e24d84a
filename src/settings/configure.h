#pragma once

#include <string>

#include "platform/ui/scripted_ui.h"

namespace incorpora::app {
class TDM;
}

namespace incorpora::settings {

struct ConfigureRequest {
  std::string folder;      // the file set's folder, ending with a separator
  std::string conta;       // the current account, when not the one the import finds
  std::string fornecedor;  // the supplier's code, when given
};

// The settings screen driven as a person would to configure the entity of a file set: the
// unit's row is edited when it exists and inserted otherwise (the import fills it), then the
// account is picked in the account lookup (which also gives its detail code), the supplier
// typed, and the row confirmed. True when the row was saved.
bool Configure(app::TDM& dm, ui::ScriptedUi& ui, const ConfigureRequest& request);

}  // namespace incorpora::settings
