/*
 * Wraps the platform's shared-library loader behind opaque void* handles: LoadLibraryA and
 * FreeLibrary on Windows, dlopen and dlclose elsewhere. A handle returned by loadLibrary is what
 * librarySymbol and unloadLibrary take. libraryLoadable loads a library and frees it at once, only
 * to learn whether loading works.
 */
#include "platform/os/library.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace incorpora::os {

#ifdef _WIN32

bool libraryLoadable(const std::string& name) {
  HMODULE handle = LoadLibraryA(name.c_str());
  if (!handle) return false;
  FreeLibrary(handle);
  return true;
}

void* loadLibrary(const std::string& name, std::string& why) {
  HMODULE handle = LoadLibraryA(name.c_str());
  if (!handle) {
    char text[512] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   GetLastError(), 0, text, sizeof text, nullptr);
    why = text;
    // The system text usually ends in a line break, so trailing CR and LF are cut to leave why on
    // one line; an empty text stays empty, because npos + 1 wraps to 0.
    why.erase(why.find_last_not_of("\r\n") + 1);
  }
  return reinterpret_cast<void*>(handle);
}

void* librarySymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void unloadLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

#else

bool libraryLoadable(const std::string& name) {
  // RTLD_LAZY and RTLD_LOCAL resolve nothing up front and publish no symbols, since the library is
  // closed again right away.
  void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) return false;
  dlclose(handle);
  return true;
}

void* loadLibrary(const std::string& name, std::string& why) {
  // RTLD_NOW reports unresolved symbols here rather than at some later call; RTLD_GLOBAL makes
  // this library's symbols visible to the libraries loaded after it.
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!handle) {
    // dlerror can return null, and why is then left empty.
    const char* error = dlerror();
    why = error ? error : "";
  }
  return handle;
}

void* librarySymbol(void* library, const char* name) { return dlsym(library, name); }

void unloadLibrary(void* library) { dlclose(library); }

#endif

}  // namespace incorpora::os
