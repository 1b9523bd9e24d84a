#include "gui/gui_application.h"

#include "app/application.h"

namespace incorpora::gui {

bool GuiApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    if (!handler_) throw;
    handler_->HandleException(std::current_exception());
    return false;
  }
}

}  // namespace incorpora::gui
