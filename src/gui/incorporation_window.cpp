#include "gui/incorporation_window.h"

#include "gui/qt_ui.h"

namespace incorpora::gui {

IncorporationWindow::IncorporationWindow(incorporation::TFRMINCORPORA& form) : form_(form) {
  setObjectName(incorporation::TFRMINCORPORA::kName);
  setWindowTitle(displayText(form_.Caption));
  resize(640, 420);
}

void IncorporationWindow::showEvent(QShowEvent* event) {
  form_.FormShow();
  QWidget::showEvent(event);
}

}  // namespace incorpora::gui
