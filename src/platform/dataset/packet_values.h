#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/dataset/field.h"
#include "platform/db/value.h"

namespace incorpora::dataset {

// FIELD fieldtype (+ SUBTYPE) to a field type; nothing for an unknown type.
std::optional<FieldType> fieldTypeFromPacket(std::string_view fieldtype, std::string_view subtype);
std::string_view packetTypeName(FieldType type);

struct IntegerRange {
  long long least, most;
};
// The values an integer fieldtype holds ("ui1": 0 to 255); nothing for the other types.
std::optional<IntegerRange> packetIntegerRange(std::string_view fieldtype);

// A ROW attribute's text as the field's value; nothing when it does not parse for the type.
std::optional<db::Value> parsePacketValue(const FieldDef& field, std::string_view text);
// The value as a ROW attribute's text (before XML escaping); the value is not null.
std::string packetValueText(const FieldDef& field, const db::Value& value);

}  // namespace incorpora::dataset
