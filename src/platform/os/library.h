#pragma once

#include <string>

namespace incorpora::os {

// Whether the shared library of that name can be loaded (it is unloaded again at once).
bool libraryLoadable(const std::string& name);

// Loads the shared library of that name for the rest of the process, its symbols visible to the
// libraries it loads in turn; null, with the system's reason in `why`, when it cannot.
void* loadLibrary(const std::string& name, std::string& why);
// The address of a symbol of a loaded library; null when it has none.
void* librarySymbol(void* library, const char* name);
void unloadLibrary(void* library);

}  // namespace incorpora::os
