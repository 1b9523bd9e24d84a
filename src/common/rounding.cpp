#include "common/rounding.h"

#include <algorithm>

namespace incorpora {

text::Currency RoundToDecimals(int digits, text::Currency value) {
  // Digits are clamped to 0 through kScale, so -1 rounds to whole units.
  return value.rounded(std::clamp(digits, 0, text::Currency::kScale));
}

}  // namespace incorpora
