#pragma once

#include <string>

namespace incorpora::db {

enum class ColumnType {
  SmallInt,
  Integer,
  BigInt,
  Numeric,
  Double,
  Text,
  FixedText,
  Date,
  Timestamp,
  Blob
};

// What a statement says of one output column.
struct Column {
  std::string name;      // the table column, or the expression's name (SUM, CAST ...)
  std::string alias;     // the name to show and to look the column up by
  std::string relation;  // the table, when the column comes from one
  ColumnType type = ColumnType::Text;
  int length = 0;  // text: characters in the connection character set (bytes in WIN1252)
  int scale = 0;   // digits after the point for SmallInt/Integer/BigInt/Numeric
  bool nullable = true;
  bool textBlob = false;  // Blob of sub-type text
};

}  // namespace incorpora::db
