#pragma once

#include <string>
#include <string_view>

#include "platform/db/value.h"

namespace incorpora::dataset {

// The column types a dataset keeps. Values are db::Value: integers and booleans as Integer,
// Fixed as an exact Decimal, Double as double, Memo/String/Binary as text (Binary: raw bytes),
// Date as Date, DateTime/SqlTimestamp/Time as Timestamp (Time with a zero date).
enum class FieldType {
  String,
  Memo,
  SmallInt,
  Integer,
  BigInt,
  Fixed,
  Double,
  Boolean,
  Date,
  DateTime,
  SqlTimestamp,
  Time,
  Binary,
};

// How a provider uses a column when it writes a changed row: written (SET / VALUES), compared
// in the WHERE of a "compare all" update, part of the key of a "key only" update.
struct ProviderFlags {
  bool inUpdate = true;
  bool inWhere = true;
  bool inKey = false;
  bool operator==(const ProviderFlags&) const = default;
};

// The three roles the write hooks assign.
enum class Role { Key, Written, NotWritten };
ProviderFlags flagsFor(Role role);

struct FieldDef {
  std::string name;
  FieldType type = FieldType::String;
  int size = 0;   // String: width in characters; Fixed: precision
  int scale = 0;  // Fixed: digits after the point
  bool required = false;
  bool readOnly = false;
  std::string subtype;  // packet SUBTYPE kept as read ("Money", "Autoinc", "Graphics" ...)
  ProviderFlags flags;
};

bool isTextType(FieldType type);
bool isNumericType(FieldType type);
bool isTimeType(FieldType type);  // Date, DateTime, SqlTimestamp, Time
std::string_view typeName(FieldType type);

// The value as the field keeps it: "12" into an Integer field gives 12, 1.5 into Fixed(14,2)
// gives 1.50 exactly. Throws DatasetError naming the field when the value does not fit.
db::Value coerce(const FieldDef& field, const db::Value& value);

// Case-insensitive (ASCII) name comparison, as field names are matched.
bool sameName(std::string_view a, std::string_view b);

}  // namespace incorpora::dataset
