/*
 * Converts db values to a numeric form that keeps integers and decimals exact, compares such
 * numbers, and reads date and timestamp text. toNumber takes the exact Decimal path for Integer,
 * Decimal and decimal-looking text, and falls back to a double otherwise. compareNumbers stays
 * exact only when both sides are exact. parseDateText trims spaces and hands the part before the
 * first space to parseDatePart, which tries day-first with '/' or '.' and then year-first with
 * '-'. It then reads an optional time of two or three colon-separated fields.
 */
#include "platform/dataset/number.h"

#include <charconv>
#include <cmath>

namespace incorpora::dataset {
namespace {

double toDouble(const text::Decimal& e) {
  // Divides in long double before narrowing to double, so units 12345 with scale 2 gives 123.45.
  return static_cast<double>(static_cast<long double>(e.units) / std::pow(10.0L, e.scale));
}

bool digitsOnly(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Only non-empty runs of ASCII digits pass, so a sign, space or '+' is rejected. A run too large
// for int, such as "99999999999", fails in from_chars and also gives nullopt.
std::optional<int> number(std::string_view s) {
  int v = 0;
  if (s.empty() || !digitsOnly(s)) return std::nullopt;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc()) return std::nullopt;
  return v;
}

std::optional<text::Date> parseDatePart(std::string_view s) {
  text::Date d;
  // The third part runs to the end of the text, so "01/02/2024/5" leaves z as "2024/5" and fails.
  // Day-first "31/01/2024" gives x=31, y=1, z=2024 and builds Date{2024, 1, 31}.
  auto split = [&](char sep, bool yearFirst) -> bool {
    auto a = s.find(sep);
    // When the first separator is missing, a is npos and the second search also returns npos,
    // which the next line rejects.
    auto b = s.find(sep, a == std::string_view::npos ? a : a + 1);
    if (a == std::string_view::npos || b == std::string_view::npos) return false;
    auto x = number(s.substr(0, a)), y = number(s.substr(a + 1, b - a - 1)),
         z = number(s.substr(b + 1));
    if (!x || !y || !z) return false;
    d = yearFirst ? text::Date{*x, *y, *z} : text::Date{*z, *y, *x};
    return true;
  };
  // The first form whose separators are present and whose parts are all digits wins; "2024-01-31"
  // has no '/' or '.', so only the year-first split applies.
  if (!(split('/', false) || split('.', false) || split('-', true))) return std::nullopt;
  // Well-formed but impossible dates, such as 31/02/2024, are rejected here.
  if (!d.valid()) return std::nullopt;
  return d;
}

}  // namespace

std::optional<Number> toNumber(const db::Value& value) {
  switch (value.kind()) {
    case db::Value::Kind::Null:
      // Null gives a default Number rather than nullopt, so a null operand can still be compared.
      return Number{};
    case db::Value::Kind::Integer:
    case db::Value::Kind::Decimal:
      return Number{false, 0, value.asDecimal()};
    case db::Value::Kind::Double:
      return Number{true, value.asDouble(), {}};
    case db::Value::Kind::Text: {
      std::string t = value.asText();
      // Decimal is tried first so text like "2.50" stays exact. The double fallback must consume
      // the whole text and be finite, so "12abc" or "inf" give nullopt.
      if (auto e = text::Decimal::parse(t)) return Number{false, 0, *e};
      double d = 0;
      auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
      if (ec == std::errc() && p == t.data() + t.size() && std::isfinite(d))
        return Number{true, d, {}};
      return std::nullopt;
    }
    // Date and Timestamp values have no numeric view.
    default:
      return std::nullopt;
  }
}

int compareNumbers(const Number& a, const Number& b) {
  // Two exact values compare without rounding; any double on either side turns both into doubles.
  if (!a.isDouble && !b.isDouble) return text::compare(a.exact, b.exact);
  double x = a.isDouble ? a.d : toDouble(a.exact);
  double y = b.isDouble ? b.d : toDouble(b.exact);
  return x < y ? -1 : (x > y ? 1 : 0);
}

db::Value numberValue(const Number& n) {
  if (n.isDouble) return n.d;
  // Scale 0 becomes an Integer value, so units 42 at scale 0 gives 42, while units 425 at scale 1
  // stays the Decimal 42.5.
  if (n.exact.scale == 0) return static_cast<long long>(n.exact.units);
  return n.exact;
}

std::optional<text::Timestamp> parseDateText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Without a space, substr(0, npos) takes the whole text as the date.
  auto space = text.find(' ');
  auto date = parseDatePart(text.substr(0, space));
  if (!date) return std::nullopt;
  text::Timestamp ts{*date};
  if (space == std::string_view::npos) return ts;
  std::string_view time = text.substr(space + 1);
  int parts[3] = {0, 0, 0};
  int n = 0;
  // "10:30" fills {10, 30, 0} with n=2. "10:" leaves n=1, and "1:2:3:4" leaves "4" unread; both
  // fail the check below. Digits-only parts cannot be negative, so only the upper bounds need
  // testing.
  while (!time.empty() && n < 3) {
    auto colon = time.find(':');
    auto v = number(time.substr(0, colon));
    if (!v) return std::nullopt;
    parts[n++] = *v;
    time = colon == std::string_view::npos ? std::string_view{} : time.substr(colon + 1);
  }
  if (n < 2 || !time.empty() || parts[0] > 23 || parts[1] > 59 || parts[2] > 59)
    return std::nullopt;
  ts.hour = parts[0];
  ts.minute = parts[1];
  ts.second = parts[2];
  return ts;
}

}  // namespace incorpora::dataset
