#pragma once

#include <string>
#include <vector>

#include "platform/dataset/field.h"
#include "platform/dataset/number.h"
#include "platform/db/value.h"
#include "platform/text/date.h"

namespace incorpora::dataset {

// One column of an index key, extracted once so that sorting compares plain values. Nulls sort
// first; text compares by bytes (code points), upper-cased for a case-insensitive index.
struct SortKey {
  enum class Kind { Null, Number, Text, Time } kind = Kind::Null;
  Number number;
  std::string text;
  text::Timestamp time;
};

SortKey sortKey(const db::Value& value, bool caseInsensitive);
int compareKeys(const SortKey& a, const SortKey& b);

// One column of an index: which field and in which direction.
struct KeyColumn {
  int field = 0;
  bool descending = false;
  bool caseInsensitive = false;
};

// Splits "MES;CODLO" into names; blanks around names are dropped.
std::vector<std::string> splitFieldList(const std::string& list);

}  // namespace incorpora::dataset
