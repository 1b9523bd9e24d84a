#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace incorpora::interchange {

// One file of a generated set: its name, size in bytes and SHA-256 digest.
struct ControlEntry {
  std::string file;
  std::uintmax_t size = 0;
  std::string sha256;
};

// What the generator says of the set it wrote: every file, the entity (company and unit), the
// month and when it was generated. Plain text, one "NAME=value" a line.
struct FileSetControl {
  std::int64_t company = 0;
  std::string unit{};
  int month = 0;
  std::string generatedAt{};  // "YYYY-MM-DD HH:MM:SS", the entity's local time
  std::vector<ControlEntry> files{};
};

std::string ControlText(const FileSetControl& control);
// Throws std::runtime_error saying which line is wrong.
FileSetControl ParseControl(const std::string& text);

}  // namespace incorpora::interchange
