#pragma once

#include <string>
#include <vector>

#include "platform/db/connection.h"

namespace incorpora::generator {

// What a check group found, as the lines of the problems file (empty when nothing).
using Findings = std::vector<std::string>;

// Extra-budget allocations without a patrimonial account, and extras whose accounts do not pair
// up between revenue and expenditure.
Findings patrimonialCodeFindings(db::Connection& db);

// Negative balances, liquidated above committed and paid above liquidated, accumulated from
// 1 January to the end of each month 1..months of the year.
Findings monthlyBalanceFindings(db::Connection& db, int year, int months);

}  // namespace incorpora::generator
