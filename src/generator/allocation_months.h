#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "generator/summaries.h"
#include "platform/db/connection.h"
#include "platform/text/currency.h"

namespace incorpora::generator {

// What a budget allocation moved in one month: amendments, commitments, liquidations of its
// commitments and payments of their installments.
struct MonthMovements {
  text::Currency amended;
  text::Currency committed;
  text::Currency liquidated;
  text::Currency paid;
};

struct AllocationMonths {
  text::Currency budget;
  std::array<MonthMovements, 12> months{};
};

// Every budget allocation (extras aside) by FICHA, with its movements dated from 1 January to
// the end of the year's last month read, each under its month: the commitments, liquidations
// and payments come from the year's sums, summed over the categories, and the amendments from
// one grouped pass.
std::map<std::int64_t, AllocationMonths> allocationMonths(db::Connection& db, const YearSums& year);

}  // namespace incorpora::generator
