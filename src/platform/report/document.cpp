/*
 * Supplies the Letter page setup and gathers the document's texts, walking the header, detail and
 * footer bands in that order and each band's elements in order.
 */
#include "platform/report/document.h"

namespace incorpora::report {

PageSetup PageSetup::letter() { return {"Carta", 215.9, 279.4, 6.35}; }

std::vector<std::string> Document::texts() const {
  std::vector<std::string> out;
  // Only labels, memo lines and table text are collected; rules, images and page numbers add
  // nothing. A table gives its titles, then its column captions, then each row's cells left to
  // right, so a two-column table with one title and one row adds 5 strings.
  for (const Band* band : {&header, &detail, &footer}) {
    for (const Element& e : band->elements) {
      if (const auto* label = std::get_if<Label>(&e)) out.push_back(label->text);
      if (const auto* memo = std::get_if<Memo>(&e))
        out.insert(out.end(), memo->lines.begin(), memo->lines.end());
      if (const auto* table = std::get_if<Table>(&e)) {
        out.insert(out.end(), table->titles.begin(), table->titles.end());
        for (const TableColumn& column : table->columns) out.push_back(column.caption);
        for (const TableRow& row : table->rows)
          out.insert(out.end(), row.cells.begin(), row.cells.end());
      }
    }
  }
  return out;
}

}  // namespace incorpora::report
