#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "generator/entity_filter.h"
#include "platform/db/connection.h"
#include "platform/text/currency.h"

namespace incorpora::generator {

// An allocation and a category; the category may be null.
using AllocationKey = std::pair<std::int64_t, std::optional<std::string>>;
using AllocationSums = std::map<AllocationKey, text::Currency>;

// Expenditure movements of a window keyed by allocation and category: each lookup that finds
// nothing gives 0.00.
struct ExpenditureSums {
  AllocationSums committed;
  AllocationSums liquidated;  // budget allocations only
  AllocationSums paid;

  static text::Currency at(const AllocationSums& sums, const AllocationKey& key);
  // Adds the movements of a later window: the year to date of a month is that of the month
  // before plus the month's own.
  void add(const ExpenditureSums& later);
};

// Revenue per revenue code, in the order the database returned the codes.
struct RevenueSums {
  std::vector<std::pair<db::Value, text::Currency>> codes;
  void add(const RevenueSums& later);
};

// Movements dated from ini to fim.
ExpenditureSums expenditureOfMonth(db::Connection& db, const EntityFilter& filter,
                                   const text::Date& ini, const text::Date& fim);
RevenueSums revenueOfMonth(db::Connection& db, const EntityFilter& filter, const text::Date& ini,
                           const text::Date& fim);
// Movements dated up to fim, with no lower bound.
ExpenditureSums expenditureToDate(db::Connection& db, const EntityFilter& filter,
                                  const text::Date& fim);
RevenueSums revenueToDate(db::Connection& db, const EntityFilter& filter, const text::Date& fim);

}  // namespace incorpora::generator
