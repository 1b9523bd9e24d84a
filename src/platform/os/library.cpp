#include "platform/os/library.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace incorpora::os {

bool libraryLoadable(const std::string& name) {
#ifdef _WIN32
  HMODULE handle = LoadLibraryA(name.c_str());
  if (!handle) return false;
  FreeLibrary(handle);
#else
  void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) return false;
  dlclose(handle);
#endif
  return true;
}

}  // namespace incorpora::os
