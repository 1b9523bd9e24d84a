#include "platform/text/number_format.h"

namespace incorpora::text {

std::string formatFloat(const std::string& mask, Currency value) {
  std::size_t point = mask.find('.');
  int decimals = point == std::string::npos ? 0 : static_cast<int>(mask.size() - point - 1);
  bool grouping = mask.find(',') != std::string::npos;
  std::string plain = value.toString(decimals);  // "-1234.56"
  bool negative = plain[0] == '-';
  if (negative) plain.erase(0, 1);
  std::size_t dot = plain.find('.');
  std::string whole = plain.substr(0, dot);
  std::string out;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (grouping && i > 0 && (whole.size() - i) % 3 == 0) out += '.';
    out += whole[i];
  }
  if (dot != std::string::npos) out += ',' + plain.substr(dot + 1);
  return negative ? "-" + out : out;
}

}  // namespace incorpora::text
