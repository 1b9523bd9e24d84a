/*
 * Shows a dataset in a read-only QTableWidget. makeGrid builds the grid, fillGrid turns every row
 * into items through Cell, and selectCurrent carries the selected grid row back to the dataset as
 * its current record. Dataset records are numbered from 1 and grid rows from 0, so record n is
 * shown in row n-1.
 */
#include "gui/dataset_table.h"

#include <QHeaderView>

#include "gui/qt_ui.h"
#include "platform/text/number_format.h"

namespace incorpora::gui {

namespace {

// Amounts as the reports write them, right-aligned; dates day first.
QTableWidgetItem* Cell(const db::Value& v) {
  // A null gives an empty item, a decimal gets two decimal places with a leading minus when
  // negative, and any kind not named here falls back to its text.
  switch (v.kind()) {
    case db::Value::Kind::Null:
      return new QTableWidgetItem;
    case db::Value::Kind::Decimal: {
      auto* item =
          new QTableWidgetItem(displayText(text::formatFloat("#,0.00;-#,0.00", v.asCurrency())));
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      return item;
    }
    case db::Value::Kind::Date:
      return new QTableWidgetItem(displayText(v.asDate().dmy('/')));
    default:
      return new QTableWidgetItem(displayText(v.asText()));
  }
}

}  // namespace

QTableWidget* makeGrid(QWidget* parent) {
  auto* grid = new QTableWidget(parent);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->verticalHeader()->setVisible(false);
  grid->horizontalHeader()->setStretchLastSection(true);
  return grid;
}

void fillGrid(QTableWidget* grid, dataset::Dataset& ds, std::vector<GridColumn> columns) {
  if (columns.empty())
    for (const dataset::FieldDef& f : ds.fields()) columns.push_back({f.name, f.name});
  // Signals stay blocked while the grid is cleared and refilled, so listeners see none of the
  // in-between states.
  QSignalBlocker quiet(grid);
  grid->clear();
  grid->setColumnCount(static_cast<int>(columns.size()));
  QStringList titles;
  for (const GridColumn& c : columns) titles << displayText(c.title);
  grid->setHorizontalHeaderLabels(titles);
  // A dataset with no fields leaves only the headers, and its cursor is not moved.
  if (ds.fieldCount() == 0) {
    grid->setRowCount(0);
    return;
  }
  // The walk below moves the dataset's cursor from first to eof, so the current record is saved
  // here and restored afterwards; 0 means there is none to restore.
  int current = ds.recNo();
  grid->setRowCount(ds.recordCount());
  int row = 0;
  for (ds.first(); !ds.eof(); ds.next(), ++row) {
    for (int col = 0; col < static_cast<int>(columns.size()); ++col) {
      // A column the dataset lacks stays blank.
      const std::string& field = columns[col].field;
      const db::Value& v = ds.hasField(field) ? ds.value(field) : db::Value();
      grid->setItem(row, col, Cell(v));
    }
  }
  // Record numbers start at 1, so record 3 selects grid row 2.
  if (current > 0) {
    ds.setRecNo(current);
    grid->selectRow(current - 1);
  }
  grid->resizeColumnsToContents();
}

void selectCurrent(QTableWidget* grid, dataset::Dataset& ds) {
  int row = grid->currentRow();
  // Row 0 becomes record 1; a row out of range, such as -1 when nothing is selected, leaves the
  // dataset as it is.
  if (ds.fieldCount() > 0 && row >= 0 && row < ds.recordCount()) ds.setRecNo(row + 1);
}

}  // namespace incorpora::gui
