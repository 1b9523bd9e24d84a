/*
 * Gives each document a PDF path in the folder, renders them all in one call and prints each path.
 */
#include "cli/report_files.h"

#include <iostream>

#include "gui/report_pdf.h"

namespace incorpora::cli {

std::vector<std::filesystem::path> writeReports(const std::vector<report::Document>& reports,
                                                const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  // With no reports, no folder is created.
  if (reports.empty()) return files;
  std::filesystem::create_directories(folder);
  for (const report::Document& doc : reports) {
    std::string name = doc.title.empty() ? "relatorio" : doc.title;
    for (char& c : name)
      if (c == '/' || c == '\\' || c == ' ') c = '_';
    files.push_back(folder / (name + ".pdf"));
  }
  gui::renderPdfs(reports, files);
  for (const std::filesystem::path& file : files) {
    std::cout << "relatório: " << file.string() << "\n";
  }
  return files;
}

}  // namespace incorpora::cli
