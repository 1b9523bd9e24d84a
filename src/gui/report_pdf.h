#pragma once

#include <filesystem>
#include <vector>

#include "platform/report/document.h"

namespace incorpora::gui {

// Renders documents[i] to pdfs[i] with Qt, for programs without windows: when no Qt application
// runs, one lives for the time of the call, offscreen unless QT_QPA_PLATFORM says otherwise.
void renderPdfs(const std::vector<report::Document>& documents,
                const std::vector<std::filesystem::path>& pdfs);

}  // namespace incorpora::gui
