/*
 * Reads an environment variable through the platform's OS layer.
 */
#include "common/environment.h"

#include "platform/os/environment.h"

namespace incorpora {

std::string ReadEnvironmentVariable(const std::string& name) {
  return os::environmentVariable(name);
}

}  // namespace incorpora
