/*
 * Converts between calendar dates and the day number counted from 1858-11-17, and checks and
 * prints dates. Both directions go through days since 1970-01-01 using the civil-calendar era
 * arithmetic, shifted by kEpochOffset, so for a valid date fromDayNumber(d.dayNumber()) gives d
 * back.
 */
#include "platform/text/date.h"

#include <cstdio>

namespace incorpora::text {
namespace {

// Days from 1970-01-01 (H. Hinnant's civil calendar algorithms).
int daysFromCivil(int y, int m, int d) {
  // January and February are counted in the previous year, so each year runs March to February and
  // the leap day falls at its end.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

constexpr int kEpochOffset = 40587;  // 1858-11-17 to 1970-01-01

}  // namespace

Date Date::fromDayNumber(int days) {
  // Moves the number to days since 0000-03-01, the origin of the era arithmetic: 40587
  // (1970-01-01) becomes 719468.
  int z = days - kEpochOffset + 719468;
  const int era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = z - era * 146097;
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  Date d;
  d.day = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March, so mp 10 and 11 are January and February, which belong to the
  // following year that the next step adds back.
  d.month = mp < 10 ? mp + 3 : mp - 9;
  d.year = yoe + era * 400 + (d.month <= 2);
  return d;
}

int Date::dayNumber() const { return daysFromCivil(year, month, day) + kEpochOffset; }

int Date::daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian rule: 1900 is not a leap year, 2000 and 2024 are.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // month must be 1..12 to index the table; valid() tests the month range before it calls this.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool Date::valid() const {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= daysInMonth(year, month);
}

std::string Date::iso() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
  return buf;
}

std::string Date::dmy(char separator) const {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02d%c%02d%c%04d", day, separator, month, separator, year);
  return buf;
}

}  // namespace incorpora::text
