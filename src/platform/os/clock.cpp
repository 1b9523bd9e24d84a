/*
 * Reads the machine's local clock into a broken-down time through each platform's reentrant
 * localtime variant, and returns it as a date or as text.
 */
#include "platform/os/clock.h"

#include <ctime>

namespace incorpora::os {

namespace {

std::tm localNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return local;
}

}  // namespace

text::Date today() {
  std::tm local = localNow();
  // tm counts years from 1900 and months from 0, so both are shifted to calendar values.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string nowText() {
  std::tm local = localNow();
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace incorpora::os
