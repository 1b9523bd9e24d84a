#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/dataset/dataset.h"

namespace incorpora::testing {

// What a command prints on its standard output.
std::string CommandOutput(const std::string& command);
// The text of a PDF as poppler lays it out; every page ends with a form feed.
std::string PdfText(const std::filesystem::path& pdf);
// How often `what` occurs in `text`.
int Occurrences(const std::string& text, const std::string& what);
// The pictures drawn in a PDF.
int PdfImages(const std::filesystem::path& pdf);
// A small PNG picture, for a client's logo.
std::string PngLogo();
// Appends copies of the dataset's first visible row, the i-th (from 0) changed by `change`.
void AppendCopies(dataset::Dataset& ds, int copies,
                  const std::function<void(dataset::Dataset&, int)>& change);

}  // namespace incorpora::testing
