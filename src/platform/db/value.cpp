/*
 * Converts a Value between its kinds on request. The kind is the variant's index, so the order of
 * Kind and the order of the variant's alternatives must match. Where the kinds differ, numeric
 * conversions go through the text form, and every refusal throws std::invalid_argument with the
 * value's text in the message.
 */
#include "platform/db/value.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace incorpora::db {
namespace {

[[noreturn]] void cannot(const char* what, const std::string& shown) {
  throw std::invalid_argument("valor \"" + shown + "\" não pode ser lido como " + what);
}

// Fifteen significant digits, so 1.0/3 prints as 0.333333333333333 and 0.1 prints as 0.1 rather
// than its binary expansion.
std::string doubleText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

}  // namespace

std::int64_t Value::asInt() const {
  switch (kind()) {
    case Kind::Null:
      return 0;
    case Kind::Integer:
      return std::get<std::int64_t>(v_);
    case Kind::Decimal: {
      Decimal d = std::get<Decimal>(v_);
      auto whole = d.rescaled(0);
      // Accepted only when the value at scale 0 compares equal to the original: 2.00 gives 2,
      // while 2.50 throws, as does a value beyond the int64 range.
      if (!whole || text::compare(*whole, d) != 0) cannot("inteiro", asText());
      return whole->units;
    }
    case Kind::Double: {
      double d = std::get<double>(v_);
      // Only whole doubles are accepted: 3.0 gives 3, and 3.5 throws.
      if (d != std::floor(d)) cannot("inteiro", asText());
      return static_cast<std::int64_t>(d);
    }
    case Kind::Text: {
      const auto& s = std::get<std::string>(v_);
      std::size_t used = 0;
      try {
        // std::stoll must consume the whole string: "12" gives 12 and "12a" throws. Out-of-range
        // text throws inside stoll and is caught so that it becomes the same error.
        std::int64_t n = std::stoll(s, &used);
        if (used == s.size()) return n;
      } catch (const std::exception&) {
      }
      cannot("inteiro", s);
    }
    default:
      cannot("inteiro", asText());
  }
}

text::Currency Value::asCurrency() const {
  switch (kind()) {
    case Kind::Null:
      return {};
    case Kind::Integer:
      return text::Currency::fromInt(std::get<std::int64_t>(v_));
    case Kind::Decimal:
      return text::Currency::fromDecimal(std::get<Decimal>(v_));
    case Kind::Double:
      // A double is parsed from its 15-digit text.
      return text::Currency::parse(doubleText(std::get<double>(v_)));
    case Kind::Text:
      return text::Currency::parse(std::get<std::string>(v_));
    default:
      cannot("valor monetário", asText());
  }
}

Decimal Value::asDecimal() const {
  switch (kind()) {
    case Kind::Null:
      return {};
    case Kind::Integer:
      return Decimal{std::get<std::int64_t>(v_), 0};
    case Kind::Decimal:
      return std::get<Decimal>(v_);
    case Kind::Text:
    case Kind::Double:
      // A double is read through its 15-digit text, so 0.1 becomes the exact decimal 0.1 with
      // scale 1.
      if (auto d = Decimal::parse(asText())) return *d;
      cannot("número exato", asText());
    default:
      cannot("número exato", asText());
  }
}

double Value::asDouble() const {
  switch (kind()) {
    case Kind::Null:
      return 0;
    case Kind::Integer:
      return static_cast<double>(std::get<std::int64_t>(v_));
    case Kind::Double:
      return std::get<double>(v_);
    case Kind::Decimal:
    case Kind::Text:
      // Decimal and text values parse their full text form; trailing characters or an unparsable
      // string throw.
      try {
        std::size_t used = 0;
        std::string s = asText();
        double d = std::stod(s, &used);
        if (used == s.size()) return d;
      } catch (const std::exception&) {
      }
      cannot("número", asText());
    default:
      cannot("número", asText());
  }
}

std::string Value::asText() const {
  switch (kind()) {
    case Kind::Null:
      return {};
    case Kind::Integer:
      return std::to_string(std::get<std::int64_t>(v_));
    case Kind::Decimal:
      return std::get<Decimal>(v_).toString();
    case Kind::Double:
      return doubleText(std::get<double>(v_));
    case Kind::Text:
      return std::get<std::string>(v_);
    case Kind::Date:
      return std::get<text::Date>(v_).iso();
    case Kind::Timestamp: {
      const auto& t = std::get<text::Timestamp>(v_);
      char buf[40];
      // Seconds are the last field written; the fraction is dropped.
      std::snprintf(buf, sizeof buf, "%s %02d:%02d:%02d", t.date.iso().c_str(), t.hour, t.minute,
                    t.second);
      return buf;
    }
  }
  return {};
}

text::Date Value::asDate() const {
  if (kind() == Kind::Date) return std::get<text::Date>(v_);
  if (kind() == Kind::Timestamp) return std::get<text::Timestamp>(v_).date;
  cannot("data", asText());
}

text::Timestamp Value::asTimestamp() const {
  if (kind() == Kind::Timestamp) return std::get<text::Timestamp>(v_);
  // A date becomes a timestamp with its time fields at their defaults.
  if (kind() == Kind::Date) return text::Timestamp{std::get<text::Date>(v_)};
  cannot("data e hora", asText());
}

}  // namespace incorpora::db
