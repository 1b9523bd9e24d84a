#pragma once

#include <optional>
#include <string>

namespace incorpora::incorporation {

// The numbers new extra-budget allocations and registers take for a ledger account: 3236 and
// 3237 from 7000, 3211 from 8000, any other from 9000 (from inclusive, to exclusive).
struct NumberRange {
  int from, to;
};
NumberRange extraNumberRange(const std::string& BALCO);

// The layout of the extra-budget revenue codes by the client's NIVEL_RECEITA and the year's
// revenue-code layout; empty (codes unformatted) for an older layout at a level outside 7-11.
std::string revenueCodeMask(int NIVEL_RECEITA, bool newRevenueCodes);

// The code after the highest existing one, its digits regrouped by the mask; without one, the
// mask's first code (its last digit 1).
std::string nextRevenueCode(const std::optional<std::string>& highest, const std::string& mask);

// The unit after the highest power-99 unit; "990000" when there is none.
std::string nextExtraUnit(const std::string& highest);

}  // namespace incorpora::incorporation
