#include "platform/text/currency.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace incorpora::text {
namespace {

std::int64_t pow10(int n) {
  std::int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// Divides rounding half away from zero.
std::int64_t divRound(std::int64_t value, std::int64_t divisor) {
  std::int64_t q = value / divisor;
  std::int64_t r = value % divisor;
  if (std::llabs(r) * 2 >= divisor) q += value < 0 ? -1 : 1;
  return q;
}

}  // namespace

Currency Currency::fromScaled(std::int64_t units, int scale) {
  if (scale <= kScale) return Currency(units * pow10(kScale - scale));
  return Currency(divRound(units, pow10(scale - kScale)));
}

Currency Currency::parse(std::string_view text) {
  auto fail = [&] {
    throw std::invalid_argument("valor numérico inválido: \"" + std::string(text) + "\"");
  };
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::int64_t whole = 0;
  std::int64_t frac = 0;
  int fracDigits = 0;
  bool digits = false;
  bool roundUp = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (whole > (INT64_MAX / kOne - 9) / 10) fail();
    whole = whole * 10 + (text[i] - '0');
    digits = true;
  }
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      digits = true;
      if (fracDigits < kScale) {
        frac = frac * 10 + (text[i] - '0');
        ++fracDigits;
      } else if (fracDigits++ == kScale) {
        roundUp = text[i] >= '5';
      }
    }
  }
  while (i < text.size() && text[i] == ' ') ++i;
  if (!digits || i != text.size()) fail();
  std::int64_t raw = whole * kOne + frac * pow10(kScale - std::min(fracDigits, kScale));
  if (roundUp) ++raw;
  return Currency(negative ? -raw : raw);
}

std::int64_t Currency::toScaled(int scale) const {
  if (scale >= kScale) return raw_ * pow10(scale - kScale);
  return divRound(raw_, pow10(kScale - scale));
}

Currency Currency::rounded(int decimals) const {
  std::int64_t step = pow10(kScale - decimals);
  return Currency(divRound(raw_, step) * step);
}

std::string Currency::toString(int decimals) const {
  std::int64_t scaled = toScaled(decimals);
  std::int64_t magnitude = std::llabs(scaled);
  std::int64_t p = pow10(decimals);
  std::string out = scaled < 0 ? "-" : "";
  out += std::to_string(magnitude / p);
  if (decimals > 0) {
    std::string frac = std::to_string(magnitude % p);
    out += '.' + std::string(decimals - frac.size(), '0') + frac;
  }
  return out;
}

}  // namespace incorpora::text
