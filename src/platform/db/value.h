#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "platform/text/decimal.h"

namespace incorpora::db {

using Decimal = text::Decimal;

// One column or parameter value. Null is a value of its own, distinct from "" and 0.
class Value {
 public:
  enum class Kind { Null, Integer, Decimal, Double, Text, Date, Timestamp };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(int v) : v_(std::int64_t{v}) {}
  Value(long v) : v_(std::int64_t{v}) {}
  Value(long long v) : v_(std::int64_t{v}) {}
  Value(Decimal v) : v_(v) {}
  Value(text::Currency v) : v_(v.decimal()) {}
  Value(double v) : v_(v) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(const char* v) : v_(std::string(v)) {}
  Value(std::string_view v) : v_(std::string(v)) {}
  Value(text::Date v) : v_(v) {}
  Value(text::Timestamp v) : v_(v) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool isNull() const { return kind() == Kind::Null; }

  // Conversions; each throws std::invalid_argument when the value cannot be read as asked.
  // Null reads as 0, "", or throws for dates.
  std::int64_t asInt() const;
  text::Currency asCurrency() const;
  Decimal asDecimal() const;  // integers at scale 0; text as written ("1.50" keeps two places)
  double asDouble() const;
  std::string asText() const;  // numbers in plain decimal with a point, dates as YYYY-MM-DD
  text::Date asDate() const;
  text::Timestamp asTimestamp() const;

  bool operator==(const Value&) const = default;

 private:
  std::variant<std::monostate, std::int64_t, Decimal, double, std::string, text::Date,
               text::Timestamp>
      v_;
};

}  // namespace incorpora::db
