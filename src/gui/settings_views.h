#pragma once

namespace incorpora::gui {

class QtUi;

// Registers the windows of the settings screen and of the lookup with the Qt ui, so that
// showModal finds them by the forms' names.
void registerSettingsViews(QtUi& ui);

}  // namespace incorpora::gui
