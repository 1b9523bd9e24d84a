/*
 * Implements Currency's conversions through Decimal. Every value is rescaled and passed to fitted,
 * which turns an empty optional into std::invalid_argument showing the offending text.
 */
#include "platform/text/currency.h"

#include <stdexcept>

namespace incorpora::text {
namespace {

Decimal fitted(std::optional<Decimal> value, std::string_view shown) {
  if (!value)
    throw std::invalid_argument("valor numérico inválido: \"" + std::string(shown) + "\"");
  return *value;
}

}  // namespace

Currency Currency::fromScaled(std::int64_t units, int scale) {
  return fromDecimal(Decimal{units, scale});
}

Currency Currency::fromDecimal(Decimal value) {
  // Rescaling to four decimals rounds extra digits: 123456 at scale 5, which is 1.23456, becomes
  // 1.2346.
  return Currency(fitted(value.rescaled(kScale), value.toString()).units);
}

Currency Currency::parse(std::string_view text) {
  std::string s(text);
  // Only spaces are trimmed, not tabs. A comma becomes the decimal point only when no point is
  // present, so "1234,56" reads as 1234.56, while "1.234,56" keeps its comma and goes to
  // Decimal::parse as is.
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  if (auto comma = s.find(','); comma != std::string::npos && s.find('.') == std::string::npos)
    s[comma] = '.';
  Decimal d = fitted(Decimal::parse(s, kScale), text);
  return Currency(fitted(d.rescaled(kScale), text).units);
}

std::int64_t Currency::toScaled(int scale) const {
  // Fewer decimals round; a result that does not fit in 64 bits throws.
  return fitted(decimal().rescaled(scale), decimal().toString()).units;
}

// Rounds through a scaled integer: 1.2350 at 2 decimals becomes 124 units, then 1.2400.
Currency Currency::rounded(int decimals) const { return fromScaled(toScaled(decimals), decimals); }

std::string Currency::toString(int decimals) const {
  return fitted(decimal().rescaled(decimals), decimal().toString()).toString();
}

}  // namespace incorpora::text
