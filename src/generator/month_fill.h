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

// Fills the staging tables with one month of the year: the carried-over commitments (INCORPAE)
// and the revenue and expenditure rows (INCORPA). The directories that do not change during a
// run are read once; filled month after month, each month reads only its own movements.
class MonthFill {
 public:
  MonthFill(db::Connection& db, EntityFilter filter, int year);
  void fill(int month);

 private:
  struct RevenueInfo {
    db::Value nomre, balco, balcoTce;
  };
  void revenue(int month, const RevenueSums& ofMonth);
  void expenditure(int month, const ExpenditureSums& ofMonth);
  // The pairs of allocation and category are the same every month.
  const std::vector<db::Row>& allocationPairs();
  db::Value quantas(std::int64_t ficha);
  void loadDirectories();
  using IncorpaRow = std::map<std::string, db::Value>;
  void insertAll(const std::vector<IncorpaRow>& rows);

  db::Connection& db_;
  EntityFilter filter_;
  int year_;
  CarriedOverFill carriedOver_;
  // Year-to-date sums of the last month filled: the next month adds its own to them.
  int summarised_ = 0;
  ExpenditureSums expenditureToDate_;
  RevenueSums revenueToDate_;
  std::optional<std::vector<db::Row>> pairs_;
  bool directoriesLoaded_ = false;
  std::map<std::string, RevenueInfo> revenueDirectory_;
  std::map<std::string, db::Value> unitNames_;
  std::map<std::int64_t, db::Value> budgetAmounts_;
  std::map<std::int64_t, db::Value> quantas_;
};

}  // namespace incorpora::generator
