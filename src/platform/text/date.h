#pragma once

#include <compare>
#include <string>

namespace incorpora::text {

// A calendar date (proleptic Gregorian), without time.
struct Date {
  int year = 0;
  int month = 0;
  int day = 0;

  // Days since 1858-11-17, the day numbering Firebird stores.
  static Date fromDayNumber(int days);
  int dayNumber() const;
  bool valid() const;
  static int daysInMonth(int year, int month);
  // "YYYY-MM-DD"
  std::string iso() const;
  // Day, month and year with the separator between: "31.03.2018" for '.'.
  std::string dmy(char separator) const;
  auto operator<=>(const Date&) const = default;
};

// Date and time of day with ten-thousandths of a second, as Firebird keeps them.
struct Timestamp {
  Date date;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int fraction = 0;  // 1/10000 s

  auto operator<=>(const Timestamp&) const = default;
};

}  // namespace incorpora::text
