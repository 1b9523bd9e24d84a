/*
 * Reads one environment variable, turning an unset one into an empty string, so unset and
 * set-to-empty look the same.
 */
#include "platform/os/environment.h"

#include <cstdlib>

namespace incorpora::os {

std::string environmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

}  // namespace incorpora::os
