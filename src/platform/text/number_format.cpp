/*
 * Formats a Currency through a mask of up to three sections. The mask is split at unquoted
 * semicolons; each section is parsed into a literal prefix, a suffix and digit rules, and number()
 * renders a magnitude with "." grouping and "," decimals. formatFloat first rounds with the first
 * section's decimal count to decide sign and zero, then picks the section that applies.
 */
#include "platform/text/number_format.h"

#include <vector>

namespace incorpora::text {
namespace {

bool isPlaceholder(char c) { return c == '#' || c == '0' || c == ',' || c == '.'; }

// The mask's sections, split at ";" outside quotes.
std::vector<std::string> sections(const std::string& mask) {
  // Starts with one section, so even an empty mask yields a parts[0].
  std::vector<std::string> out(1);
  char quote = 0;
  for (char c : mask) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      out.emplace_back();
      continue;
    }
    // Quote characters stay in the section text; parse strips them when it builds the literals.
    out.back() += c;
  }
  return out;
}

struct Section {
  std::string prefix, suffix;
  int minInteger = 0;
  int decimals = 0;
  int optionalDecimals = 0;
  bool grouping = false;
  bool hasNumber = false;
};

Section parse(const std::string& text) {
  Section s;
  bool seenNumber = false, afterNumber = false, afterPoint = false;
  char quote = 0;
  for (char c : text) {
    // Literals before the first placeholder go to the prefix, every later one to the suffix.
    std::string& literal = seenNumber ? s.suffix : s.prefix;
    if (quote) {
      if (c == quote) {
        quote = 0;
      } else {
        literal += c;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
      // A quote after the number ends it, so placeholder characters that follow are printed as
      // text.
      afterNumber = seenNumber;
    } else if (isPlaceholder(c) && !afterNumber) {
      seenNumber = s.hasNumber = true;
      if (c == ',') s.grouping = true;
      if (c == '.') afterPoint = true;
      if (c == '0') (afterPoint ? s.decimals : s.minInteger) += 1;
      // A "#" before the point adds nothing; it only marks where the number is.
      if (c == '#' && afterPoint) s.optionalDecimals += 1;
    } else {
      afterNumber = seenNumber;
      literal += c;
    }
  }
  return s;
}

std::string number(const Section& s, Currency magnitude) {
  if (!s.hasNumber) return {};
  // Rounds to every decimal the mask could show; the split below expects "." as the point in this
  // text.
  std::string plain = magnitude.toString(s.decimals + s.optionalDecimals);  // "1234.56"
  std::size_t dot = plain.find('.');
  std::string whole = plain.substr(0, dot);
  std::string fraction = dot == std::string::npos ? "" : plain.substr(dot + 1);
  // Trailing zeros beyond the required decimals are dropped: mask "0.0#" shows 1.50 as "1,5" and
  // 1.56 as "1,56".
  while (static_cast<int>(fraction.size()) > s.decimals && fraction.back() == '0')
    fraction.pop_back();
  // With no "0" before the point, a zero integer part disappears: "#.00" shows 0.5 as ",50".
  if (whole == "0" && s.minInteger == 0 && !fraction.empty()) whole.clear();
  while (static_cast<int>(whole.size()) < s.minInteger) whole.insert(0, "0");
  std::string out;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // Inserts a dot where the remaining digit count is a multiple of three: "1234567" becomes
    // "1.234.567".
    if (s.grouping && i > 0 && (whole.size() - i) % 3 == 0) out += '.';
    out += whole[i];
  }
  if (!fraction.empty()) out += ',' + fraction;
  return out;
}

}  // namespace

std::string formatFloat(const std::string& mask, Currency value) {
  std::vector<std::string> parts = sections(mask);
  Section first = parse(parts[0]);
  // The sign follows the value as shown, so -0.004 at two decimals is a zero.
  Currency shown = Currency::parse(value.toString(first.decimals + first.optionalDecimals));
  bool negative = shown < Currency();
  bool zero = shown == Currency();
  Currency magnitude = negative ? -shown : shown;
  // The zero section is used only when a third, non-empty section exists; otherwise a zero goes
  // through the first.
  if (zero && parts.size() > 2 && !parts[2].empty()) {
    Section s = parse(parts[2]);
    return s.prefix + number(s, magnitude) + s.suffix;
  }
  if (negative && parts.size() > 1 && !parts[1].empty()) {
    Section s = parse(parts[1]);
    // The negative section gets the unrounded magnitude, which number() rounds with that section's
    // own decimals.
    return s.prefix + number(s, -value) + s.suffix;
  }
  // With a single section the minus sign sits between the prefix and the digits.
  return first.prefix + (negative ? "-" : "") + number(first, magnitude) + first.suffix;
}

}  // namespace incorpora::text
