#include "common/version.h"

#include "common/text_helpers.h"

namespace incorpora {

namespace {

// The project version padded to four numbers ("1.0.0" gives "1.0.0.0").
std::string fourPartVersion() {
  std::string version = INCORPORA_VERSION;
  int parts = 1;
  for (char c : version) parts += c == '.';
  for (; parts < 4; ++parts) version += ".0";
  return version;
}

}  // namespace

std::string ExeVersionText(const std::string& prefix) {
  std::string version = fourPartVersion();
  if (Trim(prefix).empty()) return version;
  return prefix + " (" + version + ")";
}

}  // namespace incorpora
