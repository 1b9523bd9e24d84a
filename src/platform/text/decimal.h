#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace incorpora::text {

// An exact decimal as Firebird keeps NUMERIC/DECIMAL: units * 10^-scale in 64 bits. The one
// text conversion and the one rounding rule (half away from zero) of every exact number.
struct Decimal {
  static constexpr int kMaxScale = 18;

  std::int64_t units = 0;
  int scale = 0;  // digits after the point, 0..kMaxScale

  // "-12", "646.00", ".5", "+3": digits with an optional point and sign. Digits beyond maxScale
  // round half away from zero. Nothing for any other text or a value beyond 64 bits.
  static std::optional<Decimal> parse(std::string_view text, int maxScale = kMaxScale);

  // The same value with `scale` digits after the point, rounded half away from zero when digits
  // are dropped; nothing when it does not fit 64 bits.
  std::optional<Decimal> rescaled(int scale) const;
  // Plain text with a point and exactly `scale` digits after it.
  std::string toString() const;

  // Same digits and scale: 1.5 and 1.50 are different representations (compare() says equal).
  bool operator==(const Decimal&) const = default;
};

// -1, 0 or 1 by value, whatever the scales.
int compare(const Decimal& a, const Decimal& b);

}  // namespace incorpora::text
