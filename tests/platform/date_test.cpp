/*
 * Tests Date's day numbers, which count from 1858-11-17 as day 0 and go negative before it,
 * together with month lengths under the Gregorian leap rules and date validity checks.
 */
#include "platform/text/date.h"

#include <gtest/gtest.h>

namespace incorpora::text {
namespace {

TEST(Date, DayNumbersMatchFirebird) {
  EXPECT_EQ((Date{1858, 11, 17}.dayNumber()), 0);
  EXPECT_EQ((Date{2018, 3, 31}.dayNumber()), 58208);
  for (int n : {-1, 0, 58208, 59000, 60000, 100000})
    EXPECT_EQ(Date::fromDayNumber(n).dayNumber(), n);
  EXPECT_EQ(Date::fromDayNumber(58208), (Date{2018, 3, 31}));
}

TEST(Date, KnowsMonthLengths) {
  EXPECT_EQ(Date::daysInMonth(2024, 2), 29);
  EXPECT_EQ(Date::daysInMonth(2023, 2), 28);
  EXPECT_EQ(Date::daysInMonth(1900, 2), 28);
  EXPECT_EQ(Date::daysInMonth(2000, 2), 29);
  EXPECT_FALSE((Date{2018, 2, 29}.valid()));
  EXPECT_TRUE((Date{2018, 12, 31}.valid()));
}

}  // namespace
}  // namespace incorpora::text
