#pragma once

#include <array>
#include <cstdint>
#include <map>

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
// the end of month `lastMonth` of the year, each under its month: one grouped pass per kind of
// movement instead of a walk of the year per month.
std::map<std::int64_t, AllocationMonths> allocationMonths(db::Connection& db, int year,
                                                          int lastMonth);

}  // namespace incorpora::generator
