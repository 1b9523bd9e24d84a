#pragma once

#include <QPagedPaintDevice>

#include "platform/report/document.h"

namespace incorpora::gui {

// Renders report documents to PDF with Qt. Needs a QGuiApplication (or QApplication) alive.
class QtReportRenderer : public report::Renderer {
 public:
  void renderPdf(const report::Document& document, const std::filesystem::path& pdf) override;
  // Paper size and margins of the document on a printer or PDF writer.
  static void setUpPage(const report::Document& document, QPagedPaintDevice& device);
  // Paints every page on a device whose page is set up.
  static void paint(const report::Document& document, QPagedPaintDevice& device);
};

}  // namespace incorpora::gui
