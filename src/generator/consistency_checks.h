#pragma once

#include <string>
#include <vector>

#include "generator/summaries.h"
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
// The same for the months of the year already read, which the month summary reads too.
Findings monthlyBalanceFindings(db::Connection& db, const YearSums& read);

}  // namespace incorpora::generator
