#pragma once

#include "platform/text/date.h"

namespace incorpora::os {

// Today's date on this machine's local clock.
text::Date today();

}  // namespace incorpora::os
