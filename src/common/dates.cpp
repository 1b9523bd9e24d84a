/*
 * Converts between dates and their "DD/MM/YYYY" text, and gives a month's length, leaving the
 * calendar rules to text::Date.
 */
#include "common/dates.h"

#include <cstdio>

namespace incorpora {

int LastDayOfMonth(int month, int year) { return text::Date::daysInMonth(year, month); }

std::string FormatDate(const text::Date& date) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", date.day, date.month, date.year);
  return buffer;
}

std::optional<text::Date> ParseDate(const std::string& text) {
  text::Date date;
  char slash1 = 0, slash2 = 0;
  int consumed = 0;
  // The %n count must equal the text's length, so trailing characters are refused, and valid()
  // then rejects a day such as 31 in February.
  if (std::sscanf(text.c_str(), "%2d%c%2d%c%4d%n", &date.day, &slash1, &date.month, &slash2,
                  &date.year, &consumed) != 5 ||
      slash1 != '/' || slash2 != '/' || consumed != static_cast<int>(text.size()) ||
      !date.valid()) {
    return std::nullopt;
  }
  return date;
}

}  // namespace incorpora
