#include "platform/dataset/number.h"

#include <charconv>
#include <cmath>

namespace incorpora::dataset {
namespace {

__int128 pow10(int n) {
  __int128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// Wide enough for any NUMERIC(18,s) and small enough that aligning two scales cannot overflow.
constexpr __int128 kLimit = static_cast<__int128>(10'000'000'000) * 10'000'000'000;
constexpr int kMaxScale = 18;

double toDouble(const Exact& e) {
  return static_cast<double>(static_cast<long double>(e.units) /
                             static_cast<long double>(pow10(e.scale)));
}

bool digitsOnly(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<int> number(std::string_view s) {
  int v = 0;
  if (s.empty() || !digitsOnly(s)) return std::nullopt;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc()) return std::nullopt;
  return v;
}

std::optional<text::Date> parseDatePart(std::string_view s) {
  text::Date d;
  auto split = [&](char sep, bool yearFirst) -> bool {
    auto a = s.find(sep);
    auto b = s.find(sep, a == std::string_view::npos ? a : a + 1);
    if (a == std::string_view::npos || b == std::string_view::npos) return false;
    auto x = number(s.substr(0, a)), y = number(s.substr(a + 1, b - a - 1)),
         z = number(s.substr(b + 1));
    if (!x || !y || !z) return false;
    d = yearFirst ? text::Date{*x, *y, *z} : text::Date{*z, *y, *x};
    return true;
  };
  if (!(split('/', false) || split('.', false) || split('-', true))) return std::nullopt;
  if (!d.valid()) return std::nullopt;
  return d;
}

}  // namespace

std::optional<Exact> parseExact(std::string_view text) {
  Exact out;
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  bool digits = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    if (out.units > kLimit / 10) return std::nullopt;
    out.units = out.units * 10 + (c - '0');
    digits = true;
    if (point) ++out.scale;
  }
  if (!digits || out.scale > kMaxScale) return std::nullopt;
  if (negative) out.units = -out.units;
  return out;
}

Exact rescale(Exact value, int scale) {
  if (scale >= value.scale) return {value.units * pow10(scale - value.scale), scale};
  __int128 div = pow10(value.scale - scale);
  __int128 q = value.units / div, r = value.units % div;
  if ((r < 0 ? -r : r) * 2 >= div) q += value.units < 0 ? -1 : 1;
  return {q, scale};
}

std::string exactText(Exact value) {
  __int128 mag = value.units < 0 ? -value.units : value.units;
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(mag % 10)));
    mag /= 10;
  } while (mag != 0);
  if (static_cast<int>(digits.size()) <= value.scale)
    digits.insert(0, value.scale + 1 - digits.size(), '0');
  if (value.scale > 0) digits.insert(digits.size() - value.scale, 1, '.');
  return value.units < 0 ? "-" + digits : digits;
}

int compareExact(Exact a, Exact b) {
  int scale = std::max(a.scale, b.scale);
  a = rescale(a, scale);
  b = rescale(b, scale);
  return a.units < b.units ? -1 : (a.units > b.units ? 1 : 0);
}

std::optional<Number> toNumber(const db::Value& value) {
  switch (value.kind()) {
    case db::Value::Kind::Null:
      return Number{};
    case db::Value::Kind::Integer:
      return Number{false, 0, Exact{value.asInt(), 0}};
    case db::Value::Kind::Decimal: {
      auto e = parseExact(value.asText());
      if (!e) return std::nullopt;
      return Number{false, 0, *e};
    }
    case db::Value::Kind::Double:
      return Number{true, value.asDouble(), {}};
    case db::Value::Kind::Text: {
      std::string t = value.asText();
      if (auto e = parseExact(t)) return Number{false, 0, *e};
      double d = 0;
      auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
      if (ec == std::errc() && p == t.data() + t.size() && std::isfinite(d))
        return Number{true, d, {}};
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

int compareNumbers(const Number& a, const Number& b) {
  if (!a.isDouble && !b.isDouble) return compareExact(a.exact, b.exact);
  double x = a.isDouble ? a.d : toDouble(a.exact);
  double y = b.isDouble ? b.d : toDouble(b.exact);
  return x < y ? -1 : (x > y ? 1 : 0);
}

db::Value numberValue(const Number& n) {
  if (n.isDouble) return n.d;
  if (n.exact.scale == 0) return static_cast<long long>(n.exact.units);
  return db::Decimal{static_cast<std::int64_t>(n.exact.units), n.exact.scale};
}

std::optional<text::Timestamp> parseDateText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  auto space = text.find(' ');
  auto date = parseDatePart(text.substr(0, space));
  if (!date) return std::nullopt;
  text::Timestamp ts{*date};
  if (space == std::string_view::npos) return ts;
  std::string_view time = text.substr(space + 1);
  int parts[3] = {0, 0, 0};
  int n = 0;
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
