#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/db/value.h"
#include "platform/text/date.h"
#include "platform/text/decimal.h"

namespace incorpora::dataset {

// Numeric view of a value: Integer and Decimal exactly, Double as double.
struct Number {
  bool isDouble = false;
  double d = 0;
  text::Decimal exact;
};
std::optional<Number> toNumber(const db::Value& value);
int compareNumbers(const Number& a, const Number& b);
db::Value numberValue(const Number& n);

// "DD/MM/YYYY", "DD.MM.YYYY" or "YYYY-MM-DD", with an optional " hh:nn[:ss]" for timestamps.
std::optional<text::Timestamp> parseDateText(std::string_view text);

}  // namespace incorpora::dataset
