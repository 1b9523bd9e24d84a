#pragma once

#include <filesystem>
#include <vector>

#include "platform/report/document.h"

namespace incorpora::cli {

// Writes each report shown during a command as a PDF into folder, named after its title, and
// prints where each went. Returns the files written.
std::vector<std::filesystem::path> writeReports(const std::vector<report::Document>& reports,
                                                const std::filesystem::path& folder);

}  // namespace incorpora::cli
