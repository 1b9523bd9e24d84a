/*
 * Checks small shared helpers: month lengths in leap and common years, the version text, currency
 * rounding, text utilities, and dates in day/month/year form.
 */
#include <gtest/gtest.h>

#include "common/dates.h"
#include "common/rounding.h"
#include "common/text_helpers.h"
#include "common/version.h"

namespace incorpora {
namespace {

TEST(Helpers, LastDayOfMonth) {
  EXPECT_EQ(LastDayOfMonth(2, 2020), 29);
  EXPECT_EQ(LastDayOfMonth(2, 2019), 28);
  // 1900 is divisible by 100 but not by 400, so February has 28 days.
  EXPECT_EQ(LastDayOfMonth(2, 1900), 28);
  EXPECT_EQ(LastDayOfMonth(12, 2018), 31);
  EXPECT_EQ(LastDayOfMonth(4, 2018), 30);
}

TEST(Helpers, ExeVersionTextHasFourNumbersAndAnOptionalPrefix) {
  std::string version = ExeVersionText();
  // Four numbers are joined by three dots.
  EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 3) << version;
  // A blank prefix adds nothing.
  EXPECT_EQ(ExeVersionText("  "), version);
  EXPECT_EQ(ExeVersionText("Incorpora"), "Incorpora (" + version + ")");
}

TEST(Helpers, RoundToDecimalsRoundsHalfAwayFromZero) {
  using text::Currency;
  EXPECT_EQ(RoundToDecimals(2, Currency::parse("2.345")), Currency::parse("2.35"));
  EXPECT_EQ(RoundToDecimals(2, Currency::parse("-2.345")), Currency::parse("-2.35"));
  // The value is rounded once at the second decimal, so 2.3449 gives 2.34 and not 2.35.
  EXPECT_EQ(RoundToDecimals(2, Currency::parse("2.3449")), Currency::parse("2.34"));
  EXPECT_EQ(RoundToDecimals(0, Currency::parse("0.5")), Currency::parse("1"));
}

TEST(Helpers, TextHelpers) {
  EXPECT_EQ(ReplaceChar("31/12/2018", '/', '.'), "31.12.2018");
  EXPECT_EQ(StripCodeSeparators("3.3.90.39-01/2"), "339039012");
  // Only ASCII letters are raised; the accented letters stay lower case.
  EXPECT_EQ(Upper("operação não"), "OPERAçãO NãO");
  EXPECT_EQ(Trim(" \t x y \r\n"), "x y");
}

TEST(Helpers, DatesInTheSystemsTextForm) {
  EXPECT_EQ(FormatDate({2018, 3, 1}), "01/03/2018");
  EXPECT_EQ(ParseDate("31/03/2018"), (text::Date{2018, 3, 31}));
  // An impossible day, the year-first form and empty text all give nullopt.
  EXPECT_EQ(ParseDate("31/02/2018"), std::nullopt);
  EXPECT_EQ(ParseDate("2018-03-31"), std::nullopt);
  EXPECT_EQ(ParseDate(""), std::nullopt);
}

}  // namespace
}  // namespace incorpora
