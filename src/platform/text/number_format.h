#pragma once

#include <string>

#include "platform/text/currency.h"

namespace incorpora::text {

// Formats a value with a mask such as "#,0.00": a "," asks for thousands grouping, the zeros
// after the point give the decimals (rounded half away from zero). Separators are the
// Brazilian ones: "." between thousands, "," before the decimals ("1.234,56").
std::string formatFloat(const std::string& mask, Currency value);

}  // namespace incorpora::text
