/*
 * Converts a value into the form a field keeps it in, and supplies the type tests, type names,
 * role flags and name comparison that the other dataset code uses. coerce picks a path by field
 * type: integer and boolean fields go through an exact decimal that must be whole and within the
 * type's range, Fixed is rescaled to the field's scale, Double goes through a number conversion,
 * and time fields are read as timestamps. Any value that does not fit throws a DatasetError
 * through misfit or outOfRange, with a kind and with the field name and value in the message.
 */
#include "platform/dataset/field.h"

#include <charconv>
#include <cmath>

#include "platform/dataset/errors.h"
#include "platform/dataset/number.h"

namespace incorpora::dataset {
namespace {

// Only text is quoted, so a message tells the text '12' apart from the number 12.
std::string shownValue(const db::Value& value) {
  return value.kind() == db::Value::Kind::Text ? "'" + value.asText() + "'" : value.asText();
}

// Boolean counts as numeric but takes the general kind, because a logical value is not reported as
// a bad number.
DatasetErrorKind misfitKind(FieldType type) {
  if (isTimeType(type)) return DatasetErrorKind::InvalidDate;
  if (isNumericType(type) && type != FieldType::Boolean) return DatasetErrorKind::InvalidNumber;
  return DatasetErrorKind::InvalidValue;
}

[[noreturn]] void misfit(const FieldDef& field, const db::Value& value) {
  throw DatasetError("valor " + shownValue(value) + " não serve para o campo " + field.name + " (" +
                         std::string(typeName(field.type)) + ")",
                     misfitKind(field.type), {.field = field.name, .value = value.asText()});
}

[[noreturn]] void outOfRange(const FieldDef& field, const db::Value& value, std::int64_t minimum,
                             std::int64_t maximum) {
  throw DatasetError("valor " + shownValue(value) + " fora da faixa do campo " + field.name + " (" +
                         std::to_string(minimum) + " a " + std::to_string(maximum) + ")",
                     DatasetErrorKind::OutOfRange,
                     {.field = field.name,
                      .value = value.asText(),
                      .minimum = std::to_string(minimum),
                      .maximum = std::to_string(maximum)});
}

// A double is written in fixed notation and parsed back, so 0.1 becomes the exact decimal of its
// binary value. Infinity and NaN give nothing, and so does a double whose text does not fit the
// buffer, because to_chars then reports an error.
std::optional<text::Decimal> exactOf(const db::Value& value) {
  auto n = toNumber(value);
  if (!n) return std::nullopt;
  if (!n->isDouble) return n->exact;
  if (!std::isfinite(n->d)) return std::nullopt;
  char buf[400];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, n->d, std::chars_format::fixed);
  if (ec != std::errc()) return std::nullopt;
  return text::Decimal::parse(std::string_view(buf, p - buf));
}

// Boolean text is matched in any case ("true", "False"). Any other value must be a whole number:
// "12.0" passes as 12, while 2.5 fails because rescaling to zero places changes it.
db::Value toInteger(const FieldDef& field, const db::Value& value) {
  if (field.type == FieldType::Boolean && value.kind() == db::Value::Kind::Text) {
    std::string t = value.asText();
    if (sameName(t, "TRUE")) return 1;
    if (sameName(t, "FALSE")) return 0;
  }
  auto e = exactOf(value);
  if (!e) misfit(field, value);
  text::Decimal whole = *e->rescaled(0);
  if (text::compare(whole, *e) != 0) misfit(field, value);
  if (field.type == FieldType::Boolean && whole.units != 0 && whole.units != 1)
    misfit(field, value);
  // The limit gives a two's-complement range: 40000 into a SmallInt field throws with the range
  // -32768 to 32767. Boolean also uses the 64-bit limit, but it has already been restricted to 0
  // or 1.
  std::int64_t limit = field.type == FieldType::SmallInt  ? 32767
                       : field.type == FieldType::Integer ? 2147483647
                                                          : INT64_MAX;
  if (whole.units > limit || whole.units < -limit - 1) outOfRange(field, value, -limit - 1, limit);
  return static_cast<long long>(whole.units);
}

// A Date becomes a timestamp on that date, text must parse as a date, and every other kind gives
// nothing, so the caller refuses it.
std::optional<text::Timestamp> timestampOf(const db::Value& value) {
  switch (value.kind()) {
    case db::Value::Kind::Date:
      return text::Timestamp{value.asDate()};
    case db::Value::Kind::Timestamp:
      return value.asTimestamp();
    case db::Value::Kind::Text:
      return parseDateText(value.asText());
    default:
      return std::nullopt;
  }
}

}  // namespace

// The three members are, in order, written, compared in the WHERE, and part of the key.
ProviderFlags flagsFor(Role role) {
  switch (role) {
    case Role::Key:
      return {true, true, true};
    case Role::Written:
      return {true, false, false};
    case Role::NotWritten:
      return {false, false, false};
  }
  return {};
}

bool isTextType(FieldType type) {
  return type == FieldType::String || type == FieldType::Memo || type == FieldType::Binary;
}

bool isNumericType(FieldType type) {
  switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::Fixed:
    case FieldType::Double:
    case FieldType::Boolean:
      return true;
    default:
      return false;
  }
}

bool isTimeType(FieldType type) {
  return type == FieldType::Date || type == FieldType::DateTime ||
         type == FieldType::SqlTimestamp || type == FieldType::Time;
}

std::string_view typeName(FieldType type) {
  switch (type) {
    case FieldType::String:
      return "texto";
    case FieldType::Memo:
      return "memo";
    case FieldType::SmallInt:
      return "inteiro curto";
    case FieldType::Integer:
      return "inteiro";
    case FieldType::BigInt:
      return "inteiro longo";
    case FieldType::Fixed:
      return "decimal";
    case FieldType::Double:
      return "real";
    case FieldType::Boolean:
      return "lógico";
    case FieldType::Date:
      return "data";
    case FieldType::DateTime:
      return "data e hora";
    case FieldType::SqlTimestamp:
      return "data e hora";
    case FieldType::Time:
      return "hora";
    case FieldType::Binary:
      return "binário";
  }
  return "?";
}

// Null passes through unchanged for every type. Non-text values put into text fields are stored as
// their text form.
db::Value coerce(const FieldDef& field, const db::Value& value) {
  if (value.isNull()) return value;
  switch (field.type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Binary:
      if (value.kind() == db::Value::Kind::Text) return value;
      return value.asText();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::Boolean:
      // Only BigInt takes an Integer value as it is; narrower types still go through the range
      // check.
      if (value.kind() == db::Value::Kind::Integer && field.type == FieldType::BigInt) return value;
      return toInteger(field, value);
    case FieldType::Fixed: {
      auto e = exactOf(value);
      if (!e) misfit(field, value);
      // rescaled gives nothing when the value cannot take the field's scale, and that counts as a
      // misfit.
      auto r = e->rescaled(field.scale);
      if (!r) misfit(field, value);
      return *r;
    }
    case FieldType::Double: {
      if (value.kind() == db::Value::Kind::Double) return value;
      auto n = toNumber(value);
      if (!n) misfit(field, value);
      // An exact value is divided in long double: units 125 at scale 2 gives 1.25.
      return n->isDouble ? n->d
                         : static_cast<double>(static_cast<long double>(n->exact.units) /
                                               std::pow(10.0L, n->exact.scale));
    }
    case FieldType::Date: {
      auto ts = timestampOf(value);
      if (!ts) misfit(field, value);
      // Only the date part is kept, so any time of day in a timestamp or text is dropped.
      return ts->date;
    }
    case FieldType::DateTime:
    case FieldType::SqlTimestamp:
    case FieldType::Time: {
      if (value.kind() == db::Value::Kind::Timestamp) return value;
      auto ts = timestampOf(value);
      if (!ts) misfit(field, value);
      return *ts;
    }
  }
  return value;
}

// Only ASCII letters are folded. Bytes of 0x80 and above compare as they are, so accented letters
// differ by case.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

}  // namespace incorpora::dataset
