#pragma once

#include <string>
#include <vector>

#include "platform/dataset/dataset.h"

namespace incorpora::testing {

inline dataset::FieldDef field(std::string name, dataset::FieldType type, int size = 0,
                               int scale = 0) {
  dataset::FieldDef f;
  f.name = std::move(name);
  f.type = type;
  f.size = size;
  f.scale = scale;
  return f;
}

// A dataset with the given fields and rows, loaded as read (nothing in the change log).
inline dataset::Dataset makeDataset(const std::vector<dataset::FieldDef>& fields,
                                    const std::vector<std::vector<db::Value>>& rows) {
  dataset::Dataset ds;
  for (const auto& f : fields) ds.addField(f);
  ds.logChanges = false;
  for (const auto& row : rows) {
    ds.append();
    for (std::size_t i = 0; i < row.size(); ++i) ds.setValue(static_cast<int>(i), row[i]);
    ds.post();
  }
  ds.logChanges = true;
  ds.first();
  return ds;
}

// The values of one field over the visible rows, in order, as text ("<null>" for null).
inline std::vector<std::string> column(dataset::Dataset& ds, const std::string& name) {
  std::vector<std::string> out;
  for (ds.first(); !ds.eof(); ds.next())
    out.push_back(ds.value(name).isNull() ? "<null>" : ds.value(name).asText());
  return out;
}

}  // namespace incorpora::testing
