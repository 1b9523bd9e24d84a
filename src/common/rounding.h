#pragma once

#include "platform/text/currency.h"

namespace incorpora {

// value rounded half away from zero to `digits` decimals; money callers use 2.
text::Currency RoundToDecimals(int digits, text::Currency value);

}  // namespace incorpora
