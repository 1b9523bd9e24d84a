#include "platform/report/table_binding.h"

#include <cstdio>

#include "platform/text/number_format.h"

namespace incorpora::report {
namespace {

std::string cellText(const dataset::Dataset& ds, const BoundColumn& c) {
  if (c.text) return c.text(ds);
  const db::Value& v = ds.value(c.field);
  if (v.isNull()) return {};
  if (!c.mask.empty()) return text::formatFloat(c.mask, v.asCurrency());
  if (v.kind() == db::Value::Kind::Date) return v.asDate().dmy('/');
  return v.asText();
}

// A line with the caption in the first column and the sums in the summed ones.
TableRow sumsRow(TableRow::Kind kind, const std::string& caption,
                 const std::vector<BoundColumn>& columns, const std::vector<text::Currency>& sums) {
  TableRow row{kind, std::vector<std::string>(columns.size())};
  if (!columns.empty()) row.cells[0] = caption;
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].summed) row.cells[i] = text::formatFloat(columns[i].mask, sums[i]);
  return row;
}

}  // namespace

Table bindTable(dataset::Dataset& ds, const std::vector<BoundColumn>& columns,
                const std::optional<Grouping>& grouping, const std::string& totalCaption) {
  Table table;
  for (const BoundColumn& c : columns) table.columns.push_back(c.column);
  std::vector<text::Currency> groupSums(columns.size()), totals(columns.size());
  std::optional<std::string> group;
  auto closeGroup = [&] {
    if (!group) return;
    table.rows.push_back(
        sumsRow(TableRow::Kind::GroupFooter, grouping->footerCaption, columns, groupSums));
    groupSums.assign(columns.size(), {});
  };
  for (ds.first(); !ds.eof(); ds.next()) {
    if (grouping) {
      std::string value = ds.value(grouping->field).asText();
      if (!group || *group != value) {
        closeGroup();
        group = value;
        TableRow header{TableRow::Kind::GroupHeader, std::vector<std::string>(columns.size())};
        if (!columns.empty()) header.cells[0] = grouping->headerCaption + value;
        table.rows.push_back(header);
      }
    }
    TableRow row;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      row.cells.push_back(cellText(ds, columns[i]));
      if (!columns[i].summed) continue;
      text::Currency amount = ds.value(columns[i].field).asCurrency();
      groupSums[i] += amount;
      totals[i] += amount;
    }
    table.rows.push_back(row);
  }
  if (grouping) closeGroup();
  if (!totalCaption.empty())
    table.rows.push_back(sumsRow(TableRow::Kind::Total, totalCaption, columns, totals));
  return table;
}

}  // namespace incorpora::report
