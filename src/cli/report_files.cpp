#include "cli/report_files.h"

#include <QGuiApplication>
#include <iostream>
#include <memory>

#include "gui/report_renderer.h"

namespace incorpora::cli {

std::vector<std::filesystem::path> writeReports(const std::vector<report::Document>& reports,
                                                const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  if (reports.empty()) return files;
  // Fonts need a Qt application; the command has no windows.
  std::unique_ptr<QGuiApplication> qt;
  if (!QGuiApplication::instance()) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "incorpora-cli";
    static char* argv[] = {name, nullptr};
    qt = std::make_unique<QGuiApplication>(argc, argv);
  }
  std::filesystem::create_directories(folder);
  gui::QtReportRenderer renderer;
  for (const report::Document& doc : reports) {
    std::string name = doc.title.empty() ? "relatorio" : doc.title;
    for (char& c : name)
      if (c == '/' || c == '\\' || c == ' ') c = '_';
    std::filesystem::path file = folder / (name + ".pdf");
    renderer.renderPdf(doc, file);
    std::cout << "relatório: " << file.string() << "\n";
    files.push_back(file);
  }
  return files;
}

}  // namespace incorpora::cli
