// Parses arbitrary text as a filter and runs it over a few rows of a main summary file. Anything
// but a FilterError on bad input is a fault.
#include <cstdint>
#include <string>

#include "platform/dataset/errors.h"
#include "platform/dataset/filter.h"

using namespace incorpora;
using dataset::FieldDef;
using dataset::FieldType;

namespace {

// Size and scale default to 0 for types that take no width.
FieldDef field(const char* name, FieldType type, int size = 0, int scale = 0) {
  FieldDef f;
  f.name = name;
  f.type = type;
  f.size = size;
  f.scale = scale;
  return f;
}

// One field of every type, so a parsed filter can bind to and compare each kind of value.
const std::vector<FieldDef>& fields() {
  static const std::vector<FieldDef> f = {
      field("MES", FieldType::Integer),      field("CODLO", FieldType::String, 6),
      field("CODRE", FieldType::String, 30), field("VADEM", FieldType::Fixed, 14, 2),
      field("DTLAN", FieldType::Date),       field("DATAE", FieldType::SqlTimestamp),
      field("IE", FieldType::SmallInt),      field("R", FieldType::Double),
      field("NOME", FieldType::Memo),        field("OK", FieldType::Boolean),
  };
  return f;
}

const std::vector<std::vector<db::Value>>& rows() {
  // One row with every field set, one that is mostly null with an empty memo and a zero boolean,
  // and an empty row that resize fills with default values.
  static const std::vector<std::vector<db::Value>> r = {
      {3, "020100", nullptr, db::Decimal{-5000, 2}, text::Date{2024, 3, 31},
       text::Timestamp{{2024, 3, 31}, 18}, 2, 1.5, "JOÃO", 1},
      {3, nullptr, "17230000", nullptr, nullptr, nullptr, nullptr, nullptr, "", 0},
      {},
  };
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  dataset::Filter filter;
  try {
    // Both parsing and binding to the fields may reject the text with a FilterError.
    filter = dataset::Filter::parse(text).bound(fields());
  } catch (const dataset::FilterError&) {
    return 0;
  }
  // Each row is copied so that resize leaves the shared rows untouched. The match result is
  // ignored: only a crash or another exception counts.
  for (auto row : rows()) {
    row.resize(fields().size());
    filter.matches(row);
  }
  return 0;
}
