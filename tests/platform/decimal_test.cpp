/*
 * Tests the Decimal type's text parsing, rounding, rescaling and comparison. A Decimal pairs an
 * integer with a scale, so {1235, 3} is 1.235. Parsing accepts only a plain sign, digits and one
 * dot, and rounds to maxScale. Anything that would not fit in a signed 64-bit integer after
 * rounding is refused with an empty result.
 */
#include "platform/text/decimal.h"

#include <gtest/gtest.h>

namespace incorpora::text {
namespace {

TEST(Decimal, ParsesAndWritesBackTheSameDigits) {
  struct Case {
    const char* in;
    int maxScale;
    const char* out;  // nullptr: refused
  } cases[] = {
      {"646.00", 18, "646.00"},
      {"-12", 18, "-12"},
      {".5", 18, "0.5"},
      {"+3.", 18, "3"},
      {"-0.000001", 18, "-0.000001"},
      {"9223372036854775807", 18, "9223372036854775807"},
      {"1.23456", 4, "1.2346"},
      {"-1.23455", 4, "-1.2346"},
      {"1.23454999", 4, "1.2345"},
      {"9223372036854775808", 18, nullptr},
      {"922337203685477580.75", 1, nullptr},  // rounds beyond 64 bits
      {"", 18, nullptr},
      {".", 18, nullptr},
      {"1,5", 18, nullptr},
      {"1.2.3", 18, nullptr},
      {"1e5", 18, nullptr},
      {" 1", 18, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    auto d = Decimal::parse(c.in, c.maxScale);
    if (!c.out) {
      // The streamed message runs only when the assertion fails, which is when d does hold a
      // value.
      EXPECT_FALSE(d) << d->toString();
      continue;
    }
    ASSERT_TRUE(d);
    EXPECT_EQ(d->toString(), c.out);
  }
}

TEST(Decimal, RescalesHalfAwayFromZeroAndRefusesOverflow) {
  struct Case {
    Decimal in;
    int scale;
    const char* out;
  } cases[] = {
      {{1234567, 6}, 2, "1.23"},    {{1235, 3}, 2, "1.24"},
      {{-1235, 3}, 2, "-1.24"},     {{25, 1}, 0, "3"},
      {{-25, 1}, 0, "-3"},          {{15, 1}, 4, "1.5000"},
      {{INT64_MAX, 0}, 1, nullptr}, {{-922337203685477581, 0}, 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in.toString());
    auto r = c.in.rescaled(c.scale);
    if (!c.out) {
      EXPECT_FALSE(r);
      continue;
    }
    ASSERT_TRUE(r);
    EXPECT_EQ(r->toString(), c.out);
  }
}

TEST(Decimal, ComparesByValueAcrossScales) {
  EXPECT_EQ(compare({150, 2}, {15, 1}), 0);
  // Equality compares representation, so 1.50 and 1.5 differ here even though compare ranks them
  // equal.
  EXPECT_NE(Decimal({150, 2}), Decimal({15, 1}));
  EXPECT_LT(compare({-1, 18}, {0, 0}), 0);
  // The comparison has to rank these correctly even though INT64_MAX cannot be brought to 18
  // decimals inside 64 bits.
  EXPECT_GT(compare({INT64_MAX, 0}, {INT64_MAX, 18}), 0);
}

}  // namespace
}  // namespace incorpora::text
