/*
 * Sets up the print preview for one report: its title, the painting of its pages whenever the
 * preview asks, its zoom, and a close action bound to Esc.
 */
#include "gui/report_preview.h"

#include <QPrintPreviewWidget>
#include <QToolBar>

#include "gui/qt_ui.h"
#include "gui/report_renderer.h"

namespace incorpora::gui {

ReportPreview::ReportPreview(const report::Document& document, QPrinter* printer, QWidget* parent)
    : QPrintPreviewDialog(printer, parent) {
  setWindowTitle(displayText(document.title));
  connect(this, &QPrintPreviewDialog::paintRequested, this,
          [&document](QPrinter* target) { QtReportRenderer::paint(document, *target); });
  if (auto* view = findChild<QPrintPreviewWidget*>()) {
    if (document.previewPageWidth) {
      view->setZoomMode(QPrintPreviewWidget::FitToWidth);
    } else {
      view->setZoomMode(QPrintPreviewWidget::CustomZoom);
      // Example: previewZoomPercent 150 gives a zoom factor of 1.5.
      view->setZoomFactor(document.previewZoomPercent / 100.0);
    }
  }
  fechar = new QAction(QString::fromUtf8("Fechar"), this);
  fechar->setObjectName("fechar");
  fechar->setShortcut(QKeySequence(Qt::Key_Escape));
  // WindowShortcut, together with addAction on the dialog, makes Esc work anywhere in the preview,
  // whether or not a toolbar is found.
  fechar->setShortcutContext(Qt::WindowShortcut);
  connect(fechar, &QAction::triggered, this, &QDialog::reject);
  addAction(fechar);
  if (auto* toolbar = findChild<QToolBar*>()) {
    toolbar->addSeparator();
    toolbar->addAction(fechar);
  }
}

}  // namespace incorpora::gui
