#pragma once

#include <string>

#include "platform/text/currency.h"

namespace incorpora::text {

// Formats a value with a mask such as "#,0.00": a "," asks for thousands grouping, the "0"s
// before the point give the least number of digits, the "0"s after it the decimals (rounded half
// away from zero) and "#"s after it further decimals shown when not zero. Separators are the
// Brazilian ones: "." between thousands, "," before the decimals ("1.234,56").
// Up to three sections separated by ";" serve positive, negative and zero values; a negative
// value formatted by its own section gets no minus sign of its own ("#,0.00;(#,0.00)").
// Other characters, and text between quotes, are printed as they stand ("Pag #00" → "Pag 05").
std::string formatFloat(const std::string& mask, Currency value);

}  // namespace incorpora::text
