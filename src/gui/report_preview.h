#pragma once

#include <QAction>
#include <QPrintPreviewDialog>

#include "platform/report/document.h"

namespace incorpora::gui {

// The report on screen, maximised, ready to print. Esc and "Fechar" close it: there is no other
// way out where no window manager draws a close button.
class ReportPreview : public QPrintPreviewDialog {
 public:
  ReportPreview(const report::Document& document, QPrinter* printer, QWidget* parent);

  QAction* fechar;
};

}  // namespace incorpora::gui
