/*
 * Parses, rescales, prints and compares exact decimals held as a 64-bit unit count and a scale.
 * All arithmetic runs in a 128-bit integer, so scaling by a power of ten or adding a rounding unit
 * can be checked against the 64-bit range before narrowing. Both parse and rescaled round half
 * away from zero.
 */
#include "platform/text/decimal.h"

#include <algorithm>

namespace incorpora::text {
namespace {

using Wide = __int128;

Wide pow10(int n) {
  Wide p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

bool fits(Wide v) { return v >= INT64_MIN && v <= INT64_MAX; }

// Divides rounding half away from zero.
Wide divRound(Wide value, Wide divisor) {
  Wide q = value / divisor;
  Wide r = value % divisor;
  // Rounds on the remainder's magnitude with a positive divisor: divRound(-25, 10) has q -2, r -5,
  // and 5*2 >= 10 gives -3.
  if ((r < 0 ? -r : r) * 2 >= divisor) q += value < 0 ? -1 : 1;
  return q;
}

}  // namespace

std::optional<Decimal> Decimal::parse(std::string_view text, int maxScale) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  Wide units = 0;
  int scale = 0;
  bool digits = false, point = false, roundUp = false, dropped = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    digits = true;
    // Digits past maxScale are read but not kept; only the first of them decides rounding: "0.125"
    // at maxScale 2 keeps 12, sees 5 and ends as 13 (0.13), while "1.2349" stays 1.23.
    if (point && scale == maxScale) {
      if (!dropped) roundUp = c >= '5';
      dropped = true;
      continue;
    }
    units = units * 10 + (c - '0');
    // Checked after each digit, so a long digit string is rejected before the 128-bit value could
    // itself overflow.
    if (units > INT64_MAX) return std::nullopt;
    if (point) ++scale;
  }
  if (!digits) return std::nullopt;
  // Rounding the magnitude before applying the sign makes "-0.125" at scale 2 become -0.13.
  if (roundUp) ++units;
  if (negative) units = -units;
  // The rounded magnitude can be one past INT64_MAX; negated, that is INT64_MIN and is still
  // accepted.
  if (!fits(units)) return std::nullopt;
  return Decimal{static_cast<std::int64_t>(units), scale};
}

std::optional<Decimal> Decimal::rescaled(int to) const {
  // Raising the scale multiplies exactly; lowering it divides with rounding: 1.25 (125, scale 2)
  // to scale 1 gives 13.
  Wide v = to >= scale ? Wide{units} * pow10(to - scale) : divRound(units, pow10(scale - to));
  if (!fits(v)) return std::nullopt;
  return Decimal{static_cast<std::int64_t>(v), to};
}

std::string Decimal::toString() const {
  Wide mag = units < 0 ? -Wide{units} : Wide{units};
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(mag % 10)));
    mag /= 10;
  } while (mag != 0);
  // Pads so at least one digit precedes the point: 5 at scale 2 becomes "005", then "0.05".
  if (static_cast<int>(digits.size()) <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
  if (scale > 0) digits.insert(digits.size() - scale, 1, '.');
  return units < 0 ? "-" + digits : digits;
}

int compare(const Decimal& a, const Decimal& b) {
  int scale = std::max(a.scale, b.scale);
  // Both values are brought to the larger scale in 128 bits; 10^18 times any 64-bit value still
  // fits.
  Wide x = Wide{a.units} * pow10(scale - a.scale);
  Wide y = Wide{b.units} * pow10(scale - b.scale);
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace incorpora::text
