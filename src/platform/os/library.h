#pragma once

#include <string>

namespace incorpora::os {

// Whether the shared library of that name can be loaded (it is unloaded again at once).
bool libraryLoadable(const std::string& name);

}  // namespace incorpora::os
