#pragma once

#include <string>

#include "platform/text/date.h"

namespace incorpora::os {

// Today's date on this machine's local clock.
text::Date today();
// Now on this machine's local clock, "YYYY-MM-DD HH:MM:SS".
std::string nowText();

}  // namespace incorpora::os
