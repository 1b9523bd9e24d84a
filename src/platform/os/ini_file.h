#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace incorpora::os {

// A settings file of sections and key=value lines, read the usual way: section and key names
// without regard to case, values trimmed (one pair of surrounding double quotes removed),
// lines starting with ";" or "#" ignored, the first of repeated keys kept. UTF-8 or
// Windows-1252 text; the values come out in UTF-8.
class IniFile {
 public:
  // A missing or unreadable file reads as an empty one.
  static IniFile load(const std::filesystem::path& file);
  static IniFile parse(const std::string& text);

  // The key's value (possibly empty), or nothing when the key is absent.
  std::optional<std::string> value(const std::string& section, const std::string& key) const;
  // The key's value, or defaultValue when the key is absent.
  std::string readString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;

 private:
  std::map<std::string, std::map<std::string, std::string>> sections_;  // upper-cased names
};

}  // namespace incorpora::os
