#pragma once

#include <functional>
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
  bool summed = false;  // added up in the group footers and one-line groups
};

// Rows that follow each other with equal values of the fields form a group.
struct Grouping {
  std::vector<std::string> fields{};
  // The text of the group's header line, from its first row; no header line when not set.
  std::function<std::string(const dataset::Dataset&)> header{};
  // A footer line with the group's sums under this caption, when set.
  std::string footerCaption{};
  // The group printed as one line: its first row's cells with the group's sums in the summed
  // columns, instead of a line a row.
  bool oneLine = false;
};

// A closing line: the caption, then the sum of a field over every row (shown or not) in a column.
struct TotalLine {
  std::string caption;
  std::string field;
  std::size_t column = 0;
};

// One line per visible row of the dataset, in its order, the dataset staying on its row. The
// groupings nest, outermost first. The total lines close the table.
Table bindTable(dataset::Dataset& ds, const std::vector<BoundColumn>& columns,
                const std::vector<Grouping>& groupings = {},
                const std::vector<TotalLine>& totals = {});

}  // namespace incorpora::report
