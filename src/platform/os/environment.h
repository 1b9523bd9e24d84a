#pragma once

#include <string>

namespace incorpora::os {

// The variable's value, empty when it is not set.
std::string environmentVariable(const std::string& name);

}  // namespace incorpora::os
