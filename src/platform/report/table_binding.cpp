/*
 * Builds a report Table from a dataset by walking its rows once and feeding each row to a Binder.
 * The Binder keeps a stack of open groups, outermost first. Each row closes the groups whose key
 * changed, opens new ones with their optional header lines, adds its amounts to every open group's
 * sums and to the grand totals, and emits a data line unless the innermost grouping is one-line.
 * finish closes every group and appends the total lines.
 */
#include "platform/report/table_binding.h"

#include "platform/text/number_format.h"

namespace incorpora::report {
namespace {

// The mask that sums use when their column has none; cellText shows an unmasked field as plain
// text instead.
constexpr const char* kMoneyMask = "#,0.00;-#,0.00";

// A null field adds zero to a sum.
text::Currency amount(const dataset::Dataset& ds, const std::string& field) {
  const db::Value& v = ds.value(field);
  return v.isNull() ? text::Currency() : v.asCurrency();
}

// A text function takes precedence over the field. Otherwise a null shows empty, a mask formats
// the value as currency, a date shows with '/' separators, and anything else shows as its text.
std::string cellText(const dataset::Dataset& ds, const BoundColumn& c) {
  if (c.text) return c.text(ds);
  const db::Value& v = ds.value(c.field);
  if (v.isNull()) return {};
  if (!c.mask.empty()) return text::formatFloat(c.mask, v.asCurrency());
  if (v.kind() == db::Value::Kind::Date) return v.asDate().dmy('/');
  return v.asText();
}

std::string sumText(const BoundColumn& c, text::Currency sum) {
  return text::formatFloat(c.mask.empty() ? kMoneyMask : c.mask, sum);
}

std::string groupKey(const dataset::Dataset& ds, const Grouping& g) {
  std::string key;
  // Each field's text is followed by 0x1F, so different splits cannot collide: "ab"+"c" and
  // "a"+"bc" give different keys.
  for (const std::string& field : g.fields) key += ds.value(field).asText() + '\x1f';
  return key;
}

// Lays the rows out while it keeps the open groups, outermost first.
class Binder {
 public:
  Binder(const std::vector<BoundColumn>& columns, const std::vector<Grouping>& groupings,
         const std::vector<TotalLine>& totals)
      : columns_(columns), groupings_(groupings), totals_(totals), totalSums_(totals.size()) {
    for (const BoundColumn& c : columns) table_.columns.push_back(c.column);
  }

  void add(const dataset::Dataset& ds) {
    // changed counts the leading open groups whose key still matches. With three open levels and
    // level 1 changed, changed is 1, so close(1) closes levels 2 and 1 even if level 2's own key
    // is equal.
    std::size_t changed = 0;
    while (changed < open_.size() && open_[changed].key == groupKey(ds, groupings_[changed]))
      ++changed;
    close(changed);
    std::vector<std::string> cells;
    for (const BoundColumn& c : columns_) cells.push_back(cellText(ds, c));
    // Reopens every level from the first closed one inward; each new group records this row's
    // cells as its first row.
    for (std::size_t level = open_.size(); level < groupings_.size(); ++level) open(ds, cells);
    // Every open group adds this row's amounts, so an outer group's sum spans all of its inner
    // groups.
    for (OpenGroup& group : open_)
      for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].summed) group.sums[i] += amount(ds, columns_[i].field);
    for (std::size_t i = 0; i < totals_.size(); ++i) totalSums_[i] += amount(ds, totals_[i].field);
    // Under a one-line innermost grouping, the row appears only through that group's summary line
    // when the group closes.
    if (groupings_.empty() || !groupings_.back().oneLine)
      table_.rows.push_back({TableRow::Kind::Data, cells});
  }

  Table finish() {
    // close(0) flushes every open group's summary and footer lines before the total lines.
    close(0);
    for (std::size_t i = 0; i < totals_.size(); ++i) {
      // A total line is blank except for the caption in column 0 and the sum in its own column; a
      // total placed in column 0 overwrites its caption. at() throws std::out_of_range when the
      // column does not exist.
      TableRow row{TableRow::Kind::Total, std::vector<std::string>(columns_.size())};
      row.cells.at(0) = totals_[i].caption;
      row.cells.at(totals_[i].column) = sumText(columns_.at(totals_[i].column), totalSums_[i]);
      table_.rows.push_back(row);
    }
    // table_ is moved out, so finish serves once per Binder.
    return std::move(table_);
  }

 private:
  struct OpenGroup {
    std::string key;
    std::vector<std::string> first;  // the cells of the group's first row
    std::vector<text::Currency> sums;
  };

  void open(const dataset::Dataset& ds, const std::vector<std::string>& cells) {
    // open_.size() is the level being opened, so groups open strictly in nesting order.
    const Grouping& g = groupings_[open_.size()];
    open_.push_back({groupKey(ds, g), cells, std::vector<text::Currency>(columns_.size())});
    if (!g.header) return;
    // The header line carries the grouping's text in column 0 and leaves the other cells empty.
    TableRow header{TableRow::Kind::GroupHeader, std::vector<std::string>(columns_.size())};
    header.cells.at(0) = g.header(ds);
    table_.rows.push_back(header);
  }

  // Closes the groups from the innermost out to the given level.
  void close(std::size_t level) {
    while (open_.size() > level) {
      const Grouping& g = groupings_[open_.size() - 1];
      const OpenGroup& group = open_.back();
      // A one-line group emits its first row's cells with the summed columns replaced by the
      // group's sums, before any footer line.
      if (g.oneLine) table_.rows.push_back({TableRow::Kind::Data, sumsOver(group.first, group)});
      if (!g.footerCaption.empty()) {
        std::vector<std::string> cells(columns_.size());
        cells.at(0) = g.footerCaption;
        table_.rows.push_back({TableRow::Kind::GroupFooter, sumsOver(cells, group)});
      }
      open_.pop_back();
    }
  }

  // Takes the cells by value, so the row passed in stays untouched.
  std::vector<std::string> sumsOver(std::vector<std::string> cells, const OpenGroup& group) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
      if (columns_[i].summed) cells[i] = sumText(columns_[i], group.sums[i]);
    return cells;
  }

  // These are references to the caller's vectors, which must outlive the Binder; within bindTable
  // they do.
  const std::vector<BoundColumn>& columns_;
  const std::vector<Grouping>& groupings_;
  const std::vector<TotalLine>& totals_;
  std::vector<text::Currency> totalSums_;
  std::vector<OpenGroup> open_;
  Table table_;
};

}  // namespace

Table bindTable(dataset::Dataset& ds, const std::vector<BoundColumn>& columns,
                const std::vector<Grouping>& groupings, const std::vector<TotalLine>& totals) {
  Binder binder(columns, groupings, totals);
  // A dataset with no fields or no rows still yields a table with its columns and total lines
  // showing zero sums.
  if (ds.fieldCount() == 0 || ds.isEmpty()) return binder.finish();
  // The current record is saved and restored, so the caller's position survives the full scan.
  int current = ds.recNo();
  for (ds.first(); !ds.eof(); ds.next()) binder.add(ds);
  ds.setRecNo(current);
  return binder.finish();
}

}  // namespace incorpora::report
