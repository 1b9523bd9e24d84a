/*
 * Path helpers for paths that may mix '\' and '/', and a folder lookup that still finds an entry
 * when the case of the asked name differs from the case on disk.
 */
#include "platform/os/paths.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace incorpora::os {

namespace {

// The four-iterator std::equal also requires equal lengths. Bytes are compared one by one through
// std::tolower in the current C locale, so multi-byte UTF-8 letters match only when they are
// identical.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool endsWithSeparator(std::string_view path) { return !path.empty() && isSeparator(path.back()); }

std::string nativePath(std::string_view path) {
  std::string result(path);
  const char native = static_cast<char>(std::filesystem::path::preferred_separator);
  std::replace_if(result.begin(), result.end(), isSeparator, native);
  return result;
}

std::optional<std::filesystem::path> findIgnoringCase(const std::filesystem::path& folder,
                                                      const std::string& name) {
  std::error_code ec;
  // The exact name is tried first, which spares the scan. Errors land in ec, so a missing or
  // unreadable folder yields nullopt instead of throwing. When several entries differ only in
  // case, the first one the iterator returns wins.
  if (std::filesystem::exists(folder / name, ec)) return folder / name;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (sameIgnoringCase(entry.path().filename().string(), name)) return entry.path();
  }
  return std::nullopt;
}

}  // namespace incorpora::os
