#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace incorpora::settings {

// The entity's unit as the file set names it: the first row of INCORPA.XML that has a unit
// code, in the order of month and then unit code.
struct FileSetUnit {
  std::string codlo;
  std::string name;
};

// Nothing when the file holds no row with a unit code. Throws when the file cannot be read.
std::optional<FileSetUnit> ReadFileSetUnit(const std::filesystem::path& incorpa);

}  // namespace incorpora::settings
