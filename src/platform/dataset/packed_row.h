#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/db/value.h"

namespace incorpora::dataset {

// A row's values packed into one immutable block: per value a tag byte and only the bytes the
// value needs (integers and decimals trimmed, text inline, a null costs its tag). A large file
// held this way takes a fraction of what a vector of values does, and copies of a row share the
// block, so a dataset copied from another costs little more than its row list.
class PackedRow {
 public:
  PackedRow() = default;
  explicit PackedRow(const std::vector<db::Value>& values);

  // No values at all (not a row of nulls).
  bool empty() const { return !data_; }
  int size() const;
  // Throws DatasetError for a field beyond the row.
  db::Value value(int field) const;
  bool isNull(int field) const;
  std::vector<db::Value> values() const;

 private:
  const unsigned char* cell(int field) const;

  std::shared_ptr<const unsigned char[]> data_;
};

}  // namespace incorpora::dataset
