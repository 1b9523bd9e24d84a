#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "incorporation/budget/allocation_search.h"
#include "incorporation/run/run_context.h"
#include "incorporation/writing/booking_context.h"
#include "platform/dataset/dataset.h"

namespace incorpora::incorporation {

// The initial budgets of the entity's rows of the month per unit, programme and category, in
// the file's order: the file is read once per run, not once per row.
class MonthBudgets {
 public:
  explicit MonthBudgets(const RunContext& run);
  std::vector<text::Currency> of(const EntityAllocation& a) const;

 private:
  std::map<std::tuple<std::string, std::string, std::string>, std::vector<text::Currency>> budgets_;
};

// One budget row of the month: the commitment of its matched allocation with the accumulated
// amounts, and the month's revenue of its revenue allocation.
void bookBudgetRow(BookingContext& ctx, const RunContext& run, const MonthBudgets& budgets,
                   const dataset::Dataset& row);

}  // namespace incorpora::incorporation
