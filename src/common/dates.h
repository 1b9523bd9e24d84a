#pragma once

#include <optional>
#include <string>

#include "platform/text/date.h"

namespace incorpora {

// The day number (28 to 31) of the month's last day.
int LastDayOfMonth(int month, int year);

// "DD/MM/YYYY", the system's date text.
std::string FormatDate(const text::Date& date);
// A "DD/MM/YYYY" text as a date; nothing when it is not one.
std::optional<text::Date> ParseDate(const std::string& text);

}  // namespace incorpora
