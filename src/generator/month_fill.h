#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "generator/carried_over.h"
#include "generator/entity_filter.h"
#include "generator/summaries.h"
#include "platform/db/connection.h"

namespace incorpora::generator {

// Fills the staging tables with the months of the year up to lastMonth, one at a time: the
// carried-over commitments (INCORPAE) and the revenue and expenditure rows (INCORPA). The year's
// movements are read in one pass, grouped by month, when the first month is filled (unless they
// were read already); each month then takes its own sums and the running sums up to it. The
// directories and the exported pairs of allocation and category, which do not change during a
// run, are read once.
class MonthFill {
 public:
  MonthFill(db::Connection& db, EntityFilter filter, int year, int lastMonth);
  // With the year's movements already read (up to lastMonth), as the balance checks had them.
  MonthFill(db::Connection& db, EntityFilter filter, YearSums read);
  void fill(int month);

 private:
  struct RevenueInfo {
    db::Value nomre, balco, balcoTce;
  };
  void revenue(int month, const RevenueSums& ofMonth);
  void expenditure(int month, const ExpenditureSums& ofMonth);
  std::vector<db::Row> allocationPairs();
  std::vector<db::Row> budgetPairs();
  std::vector<db::Row> rowsOf(const char* sql);
  db::Value quantas(std::int64_t ficha);
  void loadDirectories();
  // The values of an INCORPA row, in the order of its columns.
  using IncorpaRow = std::vector<db::Value>;
  void insertAll(const std::vector<IncorpaRow>& rows);
  struct ExportedPair {
    AllocationKey key;
    IncorpaRow row;  // the columns that are the same every month
  };
  const std::vector<ExportedPair>& exportedPairs();

  db::Connection& db_;
  EntityFilter filter_;
  int year_;
  int lastMonth_;
  CarriedOverFill carriedOver_;
  std::optional<YearSums> yearSums_;
  // Year-to-date expenditure of the last month filled: the next month adds its own to it.
  int summarised_ = -1;
  ExpenditureSums expenditureToDate_;
  RevenueSums revenueToDate_;
  std::optional<std::vector<ExportedPair>> exported_;
  bool directoriesLoaded_ = false;
  std::map<std::string, RevenueInfo> revenueDirectory_;
  std::map<std::string, db::Value> unitNames_;
  std::map<std::int64_t, db::Value> budgetAmounts_;
  std::map<std::int64_t, db::Value> quantas_;
};

}  // namespace incorpora::generator
