/*
 * Converts between packet text and field values in both directions: fieldtype names to field types
 * and back, and ROW attribute text to db::Value and back. The reader uses fieldTypeFromPacket,
 * packetIntegerRange and parsePacketValue; the writer uses packetTypeName and packetValueText,
 * whose output parsePacketValue reads back. Dates are "yyyymmdd", times "hh:nn:ss" with optional
 * milliseconds, and a timestamp joins the two with 'T'.
 */
#include "platform/dataset/packet_values.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/dataset/base64.h"
#include "platform/dataset/number.h"

namespace incorpora::dataset {
namespace {

// Accepts only non-empty ASCII digits, with no sign; callers pass at most four characters, so v
// cannot overflow.
std::optional<int> digits(std::string_view s) {
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return s.empty() ? std::nullopt : std::optional<int>(v);
}

std::optional<text::Date> packetDate(std::string_view s) {
  // Exactly eight digits; date.valid() then rejects a month or day out of range.
  if (s.size() != 8) return std::nullopt;
  auto y = digits(s.substr(0, 4)), m = digits(s.substr(4, 2)), d = digits(s.substr(6, 2));
  if (!y || !m || !d) return std::nullopt;
  text::Date date{*y, *m, *d};
  if (!date.valid()) return std::nullopt;
  return date;
}

// "hh:nn:ss" optionally followed by three digits of milliseconds.
bool packetTime(std::string_view s, text::Timestamp& ts) {
  // The size test comes first, so s[2] and s[5] exist. Milliseconds follow the seconds with no
  // separator: "12:30:05250" is 250 ms.
  if ((s.size() != 8 && s.size() != 11) || s[2] != ':' || s[5] != ':') return false;
  auto h = digits(s.substr(0, 2)), n = digits(s.substr(3, 2)), sec = digits(s.substr(6, 2));
  auto ms = s.size() == 11 ? digits(s.substr(8, 3)) : std::optional<int>(0);
  if (!h || !n || !sec || !ms || *h > 23 || *n > 59 || *sec > 59) return false;
  ts.hour = *h;
  ts.minute = *n;
  ts.second = *sec;
  // fraction keeps ten units per millisecond, so 250 ms is 2500; timeText divides by 10 again.
  ts.fraction = *ms * 10;
  return true;
}

std::string dateText(const text::Date& d) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
  return buf;
}

std::string timeText(const text::Timestamp& t) {
  char buf[48];
  // Milliseconds are always written, so every time is 11 characters long and reads back through
  // packetTime.
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d%03d", t.hour, t.minute, t.second, t.fraction / 10);
  return buf;
}

}  // namespace

// Unsigned types go to the next wider signed type so that their top values fit: ui1 to SmallInt,
// ui2 to Integer, ui4 to BigInt. bin.hex is a Memo only with SUBTYPE Text.
std::optional<FieldType> fieldTypeFromPacket(std::string_view t, std::string_view subtype) {
  if (t == "string" || t == "string.uni") return FieldType::String;
  if (t == "bin.hex") return subtype == "Text" ? FieldType::Memo : FieldType::Binary;
  if (t == "i1" || t == "ui1" || t == "i2") return FieldType::SmallInt;
  if (t == "ui2" || t == "i4") return FieldType::Integer;
  if (t == "ui4" || t == "i8") return FieldType::BigInt;
  if (t == "fixed" || t == "fixedFMT") return FieldType::Fixed;
  if (t == "r8") return FieldType::Double;
  if (t == "boolean") return FieldType::Boolean;
  if (t == "date") return FieldType::Date;
  if (t == "dateTime") return FieldType::DateTime;
  if (t == "SQLdateTime") return FieldType::SqlTimestamp;
  if (t == "time") return FieldType::Time;
  return std::nullopt;
}

// ui2 needs this check too: its field type is Integer, but its range is only 0 to 65535.
std::optional<IntegerRange> packetIntegerRange(std::string_view t) {
  if (t == "i1") return IntegerRange{INT8_MIN, INT8_MAX};
  if (t == "ui1") return IntegerRange{0, UINT8_MAX};
  if (t == "i2") return IntegerRange{INT16_MIN, INT16_MAX};
  if (t == "ui2") return IntegerRange{0, UINT16_MAX};
  if (t == "i4") return IntegerRange{INT32_MIN, INT32_MAX};
  if (t == "ui4") return IntegerRange{0, UINT32_MAX};
  if (t == "i8") return IntegerRange{INT64_MIN, INT64_MAX};
  return std::nullopt;
}

// Each type maps to one name, the signed one for integers, so a ui1 field is written back as i2.
// Memo and Binary share bin.hex and are told apart by the SUBTYPE the writer adds.
std::string_view packetTypeName(FieldType type) {
  switch (type) {
    case FieldType::String:
      return "string";
    case FieldType::Memo:
      return "bin.hex";
    case FieldType::Binary:
      return "bin.hex";
    case FieldType::SmallInt:
      return "i2";
    case FieldType::Integer:
      return "i4";
    case FieldType::BigInt:
      return "i8";
    case FieldType::Fixed:
      return "fixed";
    case FieldType::Double:
      return "r8";
    case FieldType::Boolean:
      return "boolean";
    case FieldType::Date:
      return "date";
    case FieldType::DateTime:
      return "dateTime";
    case FieldType::SqlTimestamp:
      return "SQLdateTime";
    case FieldType::Time:
      return "time";
  }
  return "string";
}

std::optional<db::Value> parsePacketValue(const FieldDef& field, std::string_view s) {
  switch (field.type) {
    case FieldType::String:
    case FieldType::Memo:
      return db::Value(s);
    case FieldType::Binary: {
      // Binary values are base64 text; bad base64 refuses the value.
      auto bytes = base64Decode(s);
      if (!bytes) return std::nullopt;
      return db::Value(std::move(*bytes));
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::BigInt: {
      long long v = 0;
      auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
      if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
      // The whole text must parse, and the bounds are the field type's: SmallInt takes -32768 to
      // 32767, from -limit - 1 to limit.
      long long limit = field.type == FieldType::SmallInt  ? 32767
                        : field.type == FieldType::Integer ? 2147483647LL
                                                           : INT64_MAX;
      if (v > limit || v < -limit - 1) return std::nullopt;
      return db::Value(v);
    }
    case FieldType::Fixed: {
      auto e = text::Decimal::parse(s);
      if (!e) return std::nullopt;
      // A value with fewer decimals than DECIMALS is widened to them, so "1.5" with DECIMALS 2
      // becomes 1.50. A value with more decimals is kept as it is, and a failed widening refuses
      // the value.
      auto r = e->scale <= field.scale ? e->rescaled(field.scale) : e;
      if (!r) return std::nullopt;
      return db::Value(*r);
    }
    case FieldType::Double: {
      double d = 0;
      auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
      // Infinity and NaN are refused.
      if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(d)) return std::nullopt;
      return db::Value(d);
    }
    case FieldType::Boolean:
      // Only these four spellings are accepted, stored as 1 and 0.
      if (s == "TRUE" || s == "true") return db::Value(1);
      if (s == "FALSE" || s == "false") return db::Value(0);
      return std::nullopt;
    case FieldType::Date: {
      auto d = packetDate(s);
      if (!d) return std::nullopt;
      return db::Value(*d);
    }
    case FieldType::DateTime:
    case FieldType::SqlTimestamp: {
      // The first eight characters are the date; anything after them must be 'T' and a time, so a
      // date alone is also accepted.
      auto d = packetDate(s.substr(0, 8));
      if (!d) return std::nullopt;
      text::Timestamp ts{*d};
      if (s.size() > 8 && (s[8] != 'T' || !packetTime(s.substr(9), ts))) return std::nullopt;
      return db::Value(ts);
    }
    case FieldType::Time: {
      text::Timestamp ts;
      if (!packetTime(s, ts)) return std::nullopt;
      return db::Value(ts);
    }
  }
  return std::nullopt;
}

std::string packetValueText(const FieldDef& field, const db::Value& v) {
  switch (field.type) {
    case FieldType::String:
    case FieldType::Memo:
      return v.asText();
    case FieldType::Binary:
      return base64Encode(v.asText());
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::BigInt:
      return std::to_string(v.asInt());
    case FieldType::Boolean:
      // Always written in capitals; the reader takes either case.
      return v.asInt() != 0 ? "TRUE" : "FALSE";
    case FieldType::Fixed: {
      text::Decimal e = v.asDecimal();
      // Pads to DECIMALS as the reader does; if widening fails, the value is written with its own
      // scale.
      return (e.scale < field.scale ? e.rescaled(field.scale).value_or(e) : e).toString();
    }
    case FieldType::Double: {
      char buf[400];
      // Fixed notation never uses an exponent.
      auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v.asDouble(), std::chars_format::fixed);
      return std::string(buf, p);
    }
    case FieldType::Date:
      return dateText(v.asDate());
    case FieldType::DateTime:
    case FieldType::SqlTimestamp: {
      text::Timestamp t = v.asTimestamp();
      std::string out = dateText(t.date);
      // The time part is left out when it is all zero, and parsePacketValue reads the date alone
      // back.
      if (t.hour || t.minute || t.second || t.fraction) out += "T" + timeText(t);
      return out;
    }
    case FieldType::Time:
      return timeText(v.asTimestamp());
  }
  return v.asText();
}

}  // namespace incorpora::dataset
