#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/db/value.h"
#include "platform/text/date.h"

namespace incorpora::dataset {

// An exact decimal, wide enough to align the scales of any two NUMERIC values.
struct Exact {
  __int128 units = 0;
  int scale = 0;
};

// "-12", "646.00", ".5"; nothing for any other text (no exponent, no thousands separator).
std::optional<Exact> parseExact(std::string_view text);
Exact rescale(Exact value, int scale);  // rounds half away from zero when digits are dropped
std::string exactText(Exact value);     // plain text with exactly value.scale decimals
int compareExact(Exact a, Exact b);

// Numeric view of a value: Integer and Decimal exactly, Double as double.
struct Number {
  bool isDouble = false;
  double d = 0;
  Exact exact;
};
std::optional<Number> toNumber(const db::Value& value);
int compareNumbers(const Number& a, const Number& b);
db::Value numberValue(const Number& n);

// "DD/MM/YYYY", "DD.MM.YYYY" or "YYYY-MM-DD", with an optional " hh:nn[:ss]" for timestamps.
std::optional<text::Timestamp> parseDateText(std::string_view text);

}  // namespace incorpora::dataset
