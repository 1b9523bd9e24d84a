/*
 * Tests Currency as a fixed-point amount held in a 64-bit raw integer with four decimals, as the
 * raw values show: 1234.56 is 12345600. Parsing accepts a dot or a comma. Rounding is half away
 * from zero, both at parse time and when rounding to fewer decimals. It also checks conversion to
 * and from scaled integers and mask formatting with Brazilian separators.
 */
#include "platform/text/currency.h"

#include <gtest/gtest.h>

namespace incorpora::text {
namespace {

TEST(Currency, AddsTenthsExactly) {
  Currency sum = Currency::parse("0.1") + Currency::parse("0.2");
  EXPECT_EQ(sum, Currency::parse("0.3"));
  EXPECT_EQ(sum.toString(2), "0.30");
}

TEST(Currency, ParsesAndFormats) {
  struct Case {
    const char* in;
    std::int64_t raw;
    const char* two;
  } cases[] = {
      {"1234.56", 12345600, "1234.56"},
      {"1234,56", 12345600, "1234.56"},
      {"-0.5", -5000, "-0.50"},
      {"0", 0, "0.00"},
      {"12", 120000, "12.00"},
      {"0.00005", 1, "0.00"},
      {"-0.00005", -1, "0.00"},
      {"99999999999999.99", 999999999999999900, "99999999999999.99"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    Currency v = Currency::parse(c.in);
    EXPECT_EQ(v.raw(), c.raw);
    EXPECT_EQ(v.toString(2), c.two);
  }
}

TEST(Currency, RejectsWhatIsNotANumber) {
  // The last case is too large for the 64-bit raw value and must throw rather than wrap.
  for (const char* bad : {"", "abc", "1.2.3", "1e5", "--1", "12a", "9999999999999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(Currency::parse(bad), std::invalid_argument);
  }
}

TEST(Currency, RoundsHalfAwayFromZero) {
  struct Case {
    const char* in;
    int decimals;
    const char* out;
  } cases[] = {
      {"1.005", 2, "1.01"}, {"-1.005", 2, "-1.01"}, {"1.0049", 2, "1.00"},   {"2.5", 0, "3"},
      {"-2.5", 0, "-3"},    {"0.125", 2, "0.13"},   {"10.9999", 2, "11.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Currency::parse(c.in).rounded(c.decimals).toString(c.decimals), c.out);
  }
}

TEST(Currency, ConvertsFirebirdScaledIntegers) {
  EXPECT_EQ(Currency::fromScaled(1050, 2), Currency::parse("10.50"));
  // 123456 at scale 6 is 0.123456, which rounds half away to four decimals as 0.1235; toScaled(2)
  // of 10.505 rounds to 1051 in the same way.
  EXPECT_EQ(Currency::fromScaled(123456, 6), Currency::parse("0.1235"));
  EXPECT_EQ(Currency::fromScaled(-123450, 6), Currency::parse("-0.1235"));
  EXPECT_EQ(Currency::parse("10.505").toScaled(2), 1051);
}

}  // namespace
}  // namespace incorpora::text

#include "platform/text/number_format.h"

namespace incorpora::text {
namespace {

TEST(FormatFloat, UsesBrazilianSeparators) {
  struct Case {
    const char* mask;
    const char* value;
    const char* out;
  } cases[] = {
      {"#,0.00", "1234567.891", "1.234.567,89"},
      {"#,0.00", "-1234.5", "-1.234,50"},
      {"#,0.00", "0", "0,00"},
      {"#,0.00", "999.995", "1.000,00"},
      {"0.00", "1234.5", "1234,50"},
      {"#,0", "1234567", "1.234.567"},
      {"#,0.00", "-0.004", "0,00"},
      {"#,0.00;-#,0.00", "-1234.5", "-1.234,50"},
      {"#,0.00;(#,0.00)", "-1234.5", "(1.234,50)"},
      {"#,0.00;(#,0.00);'zero'", "0", "zero"},
      {"#,0.00;(#,0.00)", "-0.004", "0,00"},
      {"Pag #00", "5", "Pag 05"},
      {"Pag #00", "123", "Pag 123"},
      {"'R$ '#,0.00", "10", "R$ 10,00"},
      {"0.0#", "1.5", "1,5"},
      {"0.0#", "1.257", "1,26"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(formatFloat(c.mask, Currency::parse(c.value)), c.out);
  }
}

}  // namespace
}  // namespace incorpora::text
