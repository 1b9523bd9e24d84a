/*
 * Renders documents to PDF files from programs that may have no Qt application, making a temporary
 * one when none exists.
 */
#include "gui/report_pdf.h"

#include <QGuiApplication>
#include <memory>

#include "gui/report_renderer.h"

namespace incorpora::gui {

void renderPdfs(const std::vector<report::Document>& documents,
                const std::vector<std::filesystem::path>& pdfs) {
  // Fonts need a Qt application.
  std::unique_ptr<QGuiApplication> qt;
  if (!QGuiApplication::instance()) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to argc and argv, so these are static and outlive it.
    static int argc = 1;
    static char name[] = "incorpora-cli";
    static char* argv[] = {name, nullptr};
    qt = std::make_unique<QGuiApplication>(argc, argv);
  }
  QtReportRenderer renderer;
  // pdfs.at throws std::out_of_range when there are fewer paths than documents.
  for (std::size_t i = 0; i < documents.size(); ++i) renderer.renderPdf(documents[i], pdfs.at(i));
}

}  // namespace incorpora::gui
