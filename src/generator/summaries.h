#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "generator/entity_filter.h"
#include "platform/db/connection.h"
#include "platform/text/currency.h"

namespace incorpora::generator {

// An allocation and a category; the category may be null.
using AllocationKey = std::pair<std::int64_t, std::optional<std::string>>;
using AllocationSums = std::map<AllocationKey, text::Currency>;

// The expenditure sums of one month keyed by allocation and category: each lookup that finds
// nothing gives 0.00.
struct ExpenditureSums {
  AllocationSums committed, committedToDate;
  AllocationSums liquidated, liquidatedToDate;  // budget allocations only
  AllocationSums paid, paidToDate;

  static text::Currency at(const AllocationSums& sums, const AllocationKey& key);
};

// Revenue of the month or to date per revenue code, in the order the database returned it.
using RevenueSums = std::vector<std::pair<db::Value, text::Currency>>;

ExpenditureSums expenditureSums(db::Connection& db, const EntityFilter& filter,
                                const text::Date& ini, const text::Date& fim);
RevenueSums revenueOfMonth(db::Connection& db, const EntityFilter& filter, const text::Date& ini,
                           const text::Date& fim);
RevenueSums revenueToDate(db::Connection& db, const EntityFilter& filter, const text::Date& fim);

}  // namespace incorpora::generator
