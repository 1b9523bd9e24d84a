#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/decimal.h"

namespace incorpora::text {

// Money: a Decimal kept at four decimals, with the arithmetic amounts need. Text and rounding
// go through Decimal.
class Currency {
 public:
  static constexpr int kScale = 4;
  static constexpr std::int64_t kOne = 10000;

  constexpr Currency() = default;
  static constexpr Currency fromRaw(std::int64_t raw) { return Currency(raw); }
  static constexpr Currency fromInt(std::int64_t units) { return Currency(units * kOne); }
  // A scaled integer as Firebird stores NUMERIC(p,s): value = units * 10^-scale. Scales beyond
  // four decimals round half away from zero. These throw std::invalid_argument when the value
  // does not fit.
  static Currency fromScaled(std::int64_t units, int scale);
  static Currency fromDecimal(Decimal value);
  // "1234.56", "-0.5", "1234,56", blanks around; throws std::invalid_argument on anything else.
  static Currency parse(std::string_view text);

  constexpr std::int64_t raw() const { return raw_; }
  constexpr Decimal decimal() const { return Decimal{raw_, kScale}; }
  // The value as units of 10^-scale, rounded half away from zero when scale < 4.
  std::int64_t toScaled(int scale) const;
  // Rounds half away from zero to the given number of decimals (0..4).
  Currency rounded(int decimals) const;
  // Plain decimal text with a point and exactly `decimals` digits after it (rounded).
  std::string toString(int decimals = 2) const;

  constexpr Currency operator-() const { return Currency(-raw_); }
  constexpr Currency operator+(Currency o) const { return Currency(raw_ + o.raw_); }
  constexpr Currency operator-(Currency o) const { return Currency(raw_ - o.raw_); }
  constexpr Currency& operator+=(Currency o) {
    raw_ += o.raw_;
    return *this;
  }
  constexpr Currency& operator-=(Currency o) {
    raw_ -= o.raw_;
    return *this;
  }
  // Product with an integer count; products of two amounts are not needed by the system.
  constexpr Currency operator*(std::int64_t n) const { return Currency(raw_ * n); }
  constexpr auto operator<=>(const Currency&) const = default;
  constexpr bool isZero() const { return raw_ == 0; }

 private:
  constexpr explicit Currency(std::int64_t raw) : raw_(raw) {}
  std::int64_t raw_ = 0;
};

}  // namespace incorpora::text
