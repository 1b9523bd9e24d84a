/*
 * Probes, without throwing, whether the medium holding a path reports a usable size.
 */
#include "platform/os/drive.h"

#include <system_error>

namespace incorpora::os {

bool mediumReady(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::space_info info = std::filesystem::space(path, ec);
  // An error, a zero capacity or the all-ones value std::filesystem uses for an unknown size all
  // count as not ready.
  return !ec && info.capacity > 0 && info.capacity != static_cast<std::uintmax_t>(-1);
}

}  // namespace incorpora::os
