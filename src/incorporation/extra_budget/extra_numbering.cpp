/*
 * Holds the number ranges, revenue-code masks and next-number arithmetic used when extra-budget
 * rows are created. nextRevenueCode strips the separators from the highest code, adds one and
 * regroups the digits by the mask's dot-separated group sizes. nextExtraUnit adds one to the
 * highest unit code. Every function works only on its arguments.
 */
#include "incorporation/extra_budget/extra_numbering.h"

#include <vector>

#include "common/text_helpers.h"

namespace incorpora::incorporation {

namespace {

std::vector<std::size_t> groupSizes(const std::string& mask) {
  // It starts with one empty group and each '.' opens a new one, so "9999.00.0" gives sizes 4, 2,
  // 1.
  std::vector<std::size_t> sizes{0};
  for (char c : mask) {
    if (c == '.')
      sizes.push_back(0);
    else
      ++sizes.back();
  }
  return sizes;
}

// Groups are filled from the right, so that a carry into a new digit widens the first group.
std::string regroup(const std::string& digits, const std::string& mask) {
  if (mask.empty()) return digits;
  std::vector<std::size_t> sizes = groupSizes(mask);
  std::string out;
  std::size_t end = digits.size();
  for (std::size_t i = sizes.size(); i-- > 0;) {
    // The leftmost group takes all remaining digits. With mask "9999.00.00.00", the digits
    // 9999000001 become "9999.00.00.01".
    std::size_t take = i == 0 ? end : std::min(sizes[i], end);
    std::string group = digits.substr(end - take, take);
    // Inner groups are left-padded with zeros to their mask width.
    if (i > 0 && group.size() < sizes[i]) group.insert(0, sizes[i] - group.size(), '0');
    out = (i > 0 ? "." : "") + group + out;
    end -= take;
  }
  return out;
}

}  // namespace

NumberRange extraNumberRange(const std::string& BALCO) {
  const std::string prefix = BALCO.substr(0, 4);
  if (prefix == "3237" || prefix == "3236") return {7000, 8000};
  if (prefix == "3211") return {8000, 9000};
  return {9000, 11000};
}

std::string revenueCodeMask(int NIVEL_RECEITA, bool newRevenueCodes) {
  if (newRevenueCodes) {
    switch (NIVEL_RECEITA) {
      case 9:
        return "9999.00.0.0.00.00";
      case 10:
        return "9999.00.0.0.00.00.00";
      case 11:
        return "9999.00.0.0.00.00.00.00";
      default:
        return "9999.00.0.0.00";
    }
  }
  switch (NIVEL_RECEITA) {
    case 7:
      return "9999.00.00.00";
    case 8:
      return "9999.00.00.00.00";
    case 9:
      return "9999.00.00.00.00.00";
    case 10:
      return "9999.00.00.00.00.00.00";
    case 11:
      return "9999.00.00.00.00.00.00.00";
    default:
      return {};
  }
}

std::string nextRevenueCode(const std::optional<std::string>& highest, const std::string& mask) {
  // Without a highest code, the mask's last character becomes '1', so "9999.00.00.00" gives
  // "9999.00.00.01".
  if (!highest) return mask.empty() ? "1" : mask.substr(0, mask.size() - 1) + "1";
  const long long next = std::stoll(StripCodeSeparators(Trim(*highest))) + 1;
  return regroup(std::to_string(next), mask);
}

std::string nextExtraUnit(const std::string& highest) {
  const std::string code = Trim(highest);
  // For example, "990003" gives "990004".
  return code.empty() ? "990000" : std::to_string(std::stoll(code) + 1);
}

}  // namespace incorpora::incorporation
