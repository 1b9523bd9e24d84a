/*
 * Finds the running installation. An empty VELU_HOME counts as unset, and the name is the
 * executable's stem, so "velu.exe" gives "velu".
 */
#include "app/installation.h"

#include "platform/os/environment.h"
#include "platform/os/executable.h"

namespace incorpora::app {

Installation Installation::current() {
  std::filesystem::path exe = incorpora::os::executablePath();
  std::string home = incorpora::os::environmentVariable("VELU_HOME");
  return {home.empty() ? exe.parent_path() : std::filesystem::path(home), exe.stem().string()};
}

}  // namespace incorpora::app
