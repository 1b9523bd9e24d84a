#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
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

// Expenditure movements of a window keyed by allocation and category, the category compared as
// the database compares it (trailing blanks aside): each lookup that finds nothing gives 0.00.
struct ExpenditureSums {
  AllocationSums committed;
  AllocationSums liquidated;  // extras aside
  AllocationSums paid;

  static text::Currency at(const AllocationSums& sums, const AllocationKey& key);
  // Adds the movements of a later window: the year to date of a month is that of the month
  // before plus the month's own.
  void add(const ExpenditureSums& later);
};

// Revenue per revenue code, in the order the database sorts the codes.
struct RevenueSums {
  std::vector<std::pair<db::Value, text::Currency>> codes;
};

// The movements of months 1..last of the year, from one pass over them grouped by month. What
// is dated before the year counts towards every month's year to date, as a window with no
// lower bound has it. The expenditure is that of every allocation of the database, which the
// balance checks read as well (an entity's rows are looked up by its allocations); the revenue
// is the entity's.
class YearSums {
 public:
  YearSums(db::Connection& db, const EntityFilter& filter, int year, int lastMonth);

  int year() const { return year_; }
  int lastMonth() const { return static_cast<int>(expenditure_.size()) - 1; }

  const ExpenditureSums& expenditureOf(int month) const { return expenditure_.at(month); }
  RevenueSums revenueOf(int month) const;
  // Every code with revenue dated up to the month's end, with its sum.
  RevenueSums revenueToDate(int month) const;
  // Movements dated before the year.
  const ExpenditureSums& expenditureBefore() const { return expenditure_.at(0); }
  // Every allocation and category, the category not null, of a commitment of any date.
  std::set<AllocationKey> committedPairs() const;

 private:
  void readExpenditure(db::Connection& db, const db::Params& window);
  void readRevenue(db::Connection& db, const EntityFilter& filter, const db::Params& window);

  int year_;
  std::vector<ExpenditureSums> expenditure_;    // [0] before the year, [m] month m
  std::set<AllocationKey> laterPairs_;          // of the commitments dated past the window
  std::map<AllocationKey, std::string> shown_;  // each category's text as exported
  std::vector<db::Value> revenueCodes_;         // every code read, in the database's order
  // [0] before the year, [m] month m: the sum of each code by its place in revenueCodes_.
  std::vector<std::map<std::size_t, text::Currency>> revenue_;
};

}  // namespace incorpora::generator
