#pragma once

#include <string>

namespace incorpora {

// The variable's value, empty when it is not set.
std::string ReadEnvironmentVariable(const std::string& name);

}  // namespace incorpora
