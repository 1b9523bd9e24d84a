/*
 * Turns command-line text into bounded integers and throws std::invalid_argument, with a message
 * naming the text and the expected range, when that fails. Both parsers share one check that the
 * whole text was read.
 */
#include "cli/numeric_option.h"

#include <charconv>
#include <stdexcept>

namespace incorpora::cli {

namespace {

bool parseWhole(const std::string& text, std::int64_t& value) {
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(text.data(), end, value);
  // Empty text, values beyond int64 and trailing characters all fail: "12a" stops at 'a'. A
  // leading "+" or space also fails, because from_chars accepts neither.
  return !text.empty() && ec == std::errc() && stop == end;
}

}  // namespace

std::int64_t integerOption(const std::string& option, const std::string& text, std::int64_t min,
                           std::int64_t max) {
  std::int64_t value = 0;
  if (!parseWhole(text, value) || value < min || value > max)
    throw std::invalid_argument("valor inválido \"" + text + "\" para " + option +
                                ": informe um número inteiro de " + std::to_string(min) + " a " +
                                std::to_string(max));
  return value;
}

int monthOption(const std::string& text) {
  std::int64_t month = 0;
  if (!parseWhole(text, month) || month < 1 || month > 12)
    throw std::invalid_argument("mês inválido \"" + text +
                                "\": informe o número do mês, de 1 a 12");
  // The 1 to 12 check makes this narrowing to int exact.
  return static_cast<int>(month);
}

}  // namespace incorpora::cli
