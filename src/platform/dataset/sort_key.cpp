/*
 * Turns column values into SortKey values once, so ordering compares plain numbers, text or times,
 * and splits ';'-separated field lists. Keys order first by kind, so nulls come before numbers,
 * numbers before text, and text before times.
 */
#include "platform/dataset/sort_key.h"

#include "platform/dataset/text_case.h"

namespace incorpora::dataset {

SortKey sortKey(const db::Value& value, bool caseInsensitive) {
  SortKey k;
  switch (value.kind()) {
    case db::Value::Kind::Null:
      break;
    case db::Value::Kind::Integer:
    case db::Value::Kind::Decimal:
    case db::Value::Kind::Double:
      k.kind = SortKey::Kind::Number;
      // Integer, Decimal and Double share the Number kind, so 2 and 2.0 compare equal.
      k.number = *toNumber(value);
      break;
    case db::Value::Kind::Text:
      k.kind = SortKey::Kind::Text;
      k.text = caseInsensitive ? upperText(value.asText()) : value.asText();
      break;
    case db::Value::Kind::Date:
      k.kind = SortKey::Kind::Time;
      // A date becomes a timestamp, so dates and timestamps order together.
      k.time = text::Timestamp{value.asDate()};
      break;
    case db::Value::Kind::Timestamp:
      k.kind = SortKey::Kind::Time;
      k.time = value.asTimestamp();
      break;
  }
  return k;
}

int compareKeys(const SortKey& a, const SortKey& b) {
  // Keys of different kinds order by their enum position, so a null key is less than any value.
  if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
  switch (a.kind) {
    case SortKey::Kind::Null:
      return 0;
    case SortKey::Kind::Number:
      return compareNumbers(a.number, b.number);
    case SortKey::Kind::Text: {
      int c = a.text.compare(b.text);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case SortKey::Kind::Time:
      return a.time < b.time ? -1 : (b.time < a.time ? 1 : 0);
  }
  return 0;
}

std::vector<std::string> splitFieldList(const std::string& list) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // The <= lets the final part after the last ';' be read. Empty or blank parts are dropped, so
  // "MES; ;CODLO;" gives MES and CODLO.
  while (start <= list.size()) {
    auto end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string name = list.substr(start, end - start);
    auto b = name.find_first_not_of(' '), e = name.find_last_not_of(' ');
    if (b != std::string::npos) out.push_back(name.substr(b, e - b + 1));
    start = end + 1;
  }
  return out;
}

}  // namespace incorpora::dataset
