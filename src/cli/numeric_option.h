#pragma once

#include <cstdint>
#include <string>

namespace incorpora::cli {

// The whole text as an integer from min to max; otherwise std::invalid_argument naming the
// option, the text and the range.
std::int64_t integerOption(const std::string& option, const std::string& text, std::int64_t min,
                           std::int64_t max);

// --mes: a month number, 1 to 12.
int monthOption(const std::string& text);

}  // namespace incorpora::cli
