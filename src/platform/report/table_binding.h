#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dataset/dataset.h"
#include "platform/report/document.h"

namespace incorpora::report {

// A table column fed by a dataset: a field shown through a number mask (or as it is, dates as
// DD/MM/YYYY), or a text made for each row.
struct BoundColumn {
  TableColumn column;
  std::string field;
  std::string mask;
  std::function<std::string(const dataset::Dataset&)> text;
  bool summed = false;  // added up in the group footers and the total line
};

// Rows that share a field's value form a group: a header line with its value, and a footer line
// with the group's sums.
struct Grouping {
  std::string field;
  std::string headerCaption;  // printed before the value
  std::string footerCaption;
};

// One row per visible row of the dataset, in its order (the dataset ends on its last row).
// With a grouping, group headers and footers around each run of equal values; with a total
// caption, a last line with the sums of every row.
Table bindTable(dataset::Dataset& ds, const std::vector<BoundColumn>& columns,
                const std::optional<Grouping>& grouping = {}, const std::string& totalCaption = {});

}  // namespace incorpora::report
