/*
 * Small money and date helpers that the describers share.
 */
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "scenario/random.h"

namespace incorpora::scenario {

// The value counts cents: 12345 gives 123.45.
inline text::Currency cents(std::int64_t value) { return text::Currency::fromScaled(value, 2); }

// The date `days` after `date`, never beyond the last day of `year`.
inline text::Date laterInYear(text::Date date, int days, int year) {
  text::Date last{year, 12, 31};
  // For example, 20 December plus 30 days stops at 31 December.
  return std::min(text::Date::fromDayNumber(date.dayNumber() + days), last);
}

inline text::Date randomDay(Random& random, int year, int firstMonth = 1, int lastMonth = 12) {
  // Days stop at 28, so every month yields a valid date.
  return text::Date{year, static_cast<int>(random.between(firstMonth, lastMonth)),
                    static_cast<int>(random.between(1, 28))};
}

}  // namespace incorpora::scenario
