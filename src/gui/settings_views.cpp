/*
 * Registers a factory for each of the two settings forms' names that builds its Qt window. The
 * dynamic_cast on a reference throws std::bad_cast if the form registered under that name is of
 * another type.
 */
#include "gui/settings_views.h"

#include "gui/lookup_dialog.h"
#include "gui/qt_ui.h"
#include "gui/settings_window.h"

namespace incorpora::gui {

void registerSettingsViews(QtUi& ui) {
  ui.registerFormView(settings::TFRMCONFIG::kName, [](ui::Form& form, QWidget* parent) {
    return std::make_unique<SettingsWindow>(dynamic_cast<settings::TFRMCONFIG&>(form), parent);
  });
  ui.registerFormView(settings::TfrmlocalizALOCAL::kName, [](ui::Form& form, QWidget* parent) {
    return std::make_unique<LookupDialog>(dynamic_cast<settings::TfrmlocalizALOCAL&>(form), parent);
  });
}

}  // namespace incorpora::gui
