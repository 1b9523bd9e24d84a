#pragma once

#include <QTableWidget>
#include <string>
#include <vector>

#include "platform/dataset/dataset.h"

namespace incorpora::gui {

// A grid column: its title and the dataset field it shows.
struct GridColumn {
  std::string title;
  std::string field;
};

// A read-only grid that selects whole rows.
QTableWidget* makeGrid(QWidget* parent = nullptr);

// Fills the grid with the dataset's visible rows and selects its current row; the dataset's
// current row is kept. Without columns, every field under its own name.
void fillGrid(QTableWidget* grid, dataset::Dataset& ds, std::vector<GridColumn> columns = {});

// Makes the grid's selected row the dataset's current row.
void selectCurrent(QTableWidget* grid, dataset::Dataset& ds);

}  // namespace incorpora::gui
