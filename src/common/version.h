#pragma once

#include <string>

namespace incorpora {

// The executable's version text, compiled in from the project version (e.g. "1.0.0").
std::string ExeVersionText();

}  // namespace incorpora
