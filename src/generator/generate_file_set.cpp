/*
 * Runs the generation without the form: recreates the staging tables, fills amendments, fills
 * months 1..month in order, exports the file set into folder and drops the tables. There are no
 * checks, progress display or claim, and MonthFill reads the year's movements itself on the first
 * fill.
 */
#include "generator/generate_file_set.h"

#include "generator/amendments_fill.h"
#include "generator/file_set_export.h"
#include "generator/month_fill.h"
#include "generator/staging_tables.h"

namespace incorpora::generator {

void GenerateFileSet(db::Connection& db, const EntityFilter& filter, int year, int month,
                     const std::string& folder, const std::string& version) {
  RecreateStagingTables(db);
  FillAmendments(db, filter);
  MonthFill fill(db, filter, year, month);
  // Filling in ascending order lets each month add only its own expenditure to the running sum
  // kept by MonthFill.
  for (int m = 1; m <= month; ++m) fill.fill(m);
  ExportFileSet(db, filter, year, month, folder, version);
  DropStagingTables(db, false);
}

}  // namespace incorpora::generator
