/*
 * Parses INI text into sections of key-value pairs. The bytes are read whole, a UTF-8 byte order
 * mark is dropped, and text that is not valid UTF-8 is converted from CP1252 before parsing.
 * Section and key names are upper-cased (ASCII letters only), so lookups ignore case, while values
 * keep their case with one pair of surrounding quotes removed. A missing or unreadable file yields
 * an empty IniFile.
 */
#include "platform/os/ini_file.h"

#include <fstream>
#include <sstream>

#include "platform/text/cp1252.h"

namespace incorpora::os {

namespace {

std::string upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

std::string trim(const std::string& s) {
  const char* blanks = " \t\r\n";
  std::size_t first = s.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

std::string unquote(const std::string& s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

// Checks the lead-byte pattern and that each continuation byte is 10xxxxxx: 110xxxxx needs one
// continuation, 1110xxxx two and 11110xxx three. Anything else, or a sequence cut off at the end,
// fails.
bool validUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80           ? 0
                : (c >> 5) == 0x6  ? 1
                : (c >> 4) == 0xE  ? 2
                : (c >> 3) == 0x1E ? 3
                                   : -1;
    if (extra < 0 || i + extra >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
    }
    i += extra + 1;
  }
  return true;
}

}  // namespace

IniFile IniFile::load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return IniFile{};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return parse(bytes.str());
}

IniFile IniFile::parse(const std::string& raw) {
  std::string text = raw.rfind("\xEF\xBB\xBF", 0) == 0 ? raw.substr(3) : raw;
  if (!validUtf8(text)) text = text::cp1252ToUtf8(text);
  IniFile ini;
  std::istringstream lines(text);
  std::string line;
  std::string section;
  while (std::getline(lines, line)) {
    line = trim(line);
    // Blank lines and lines starting with ; or # are skipped; a ; or # later in a line stays part
    // of the value.
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      // A header without a closing bracket takes the rest of the line as its name; "[ geral ]"
      // becomes GERAL.
      std::size_t close = line.find(']');
      section =
          upper(trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
      continue;
    }
    std::size_t eq = line.find('=');
    // Lines without = are ignored.
    if (eq == std::string::npos) continue;
    // Pairs that come before any header go to the section named "", and try_emplace keeps the
    // first of duplicate keys.
    ini.sections_[section].try_emplace(upper(trim(line.substr(0, eq))),
                                       unquote(trim(line.substr(eq + 1))));
  }
  return ini;
}

std::optional<std::string> IniFile::value(const std::string& section,
                                          const std::string& key) const {
  // Both names are upper-cased to match how parse stored them.
  auto s = sections_.find(upper(section));
  if (s == sections_.end()) return std::nullopt;
  auto k = s->second.find(upper(key));
  if (k == s->second.end()) return std::nullopt;
  return k->second;
}

std::string IniFile::readString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
  return value(section, key).value_or(defaultValue);
}

}  // namespace incorpora::os
