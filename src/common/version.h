#pragma once

#include <string>

namespace incorpora {

// The executable's version as four numbers joined by "." (major.minor.release.build), compiled in
// from the project version; with a prefix that is not blank: prefix + " (" + version + ")".
std::string ExeVersionText(const std::string& prefix = "");

}  // namespace incorpora
