#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dataset/field.h"
#include "platform/dataset/packed_row.h"
#include "platform/db/value.h"

namespace incorpora::dataset {

namespace filter_detail {
struct Node;
}

// A filter expression, parsed once and then bound to a dataset's fields:
//   comparisons (= <> < <= > >=), AND, OR, NOT, parentheses, IS [NOT] NULL, [NOT] LIKE with % and
//   _, Upper(...), Lower(...), 'text' (with '' for an apostrophe), numbers, field names in any
//   case.
// A comparison takes the type of its field: a text literal compared with a number field is read
// as a number ('2'), with a date field as a date ('31/01/2024'). A quoted literal ending in "*"
// compares only as many leading characters as it has before the "*". A null operand compares as
// the empty value of its type ('' , 0, the earliest date); IS NULL tests nullness itself.
class Filter {
 public:
  // Throws FilterError naming the expression and the fault.
  static Filter parse(std::string_view text);
  // Resolves field names and converts literals to the fields' types; throws FilterError.
  Filter bound(const std::vector<FieldDef>& fields) const;

  Filter();
  ~Filter();
  Filter(const Filter&);
  Filter& operator=(const Filter&);
  Filter(Filter&&) noexcept;
  Filter& operator=(Filter&&) noexcept;

  const std::string& text() const { return text_; }
  bool empty() const { return root_ == nullptr; }
  // The row's values in field order; only valid on a bound filter.
  bool matches(const std::vector<db::Value>& row) const;
  bool matches(const PackedRow& row) const;

 private:
  std::string text_;
  std::shared_ptr<const filter_detail::Node> root_;
};

// A value as a filter literal: 'text' with apostrophes doubled, numbers bare, dates DD/MM/YYYY
// quoted. Use it for every value spliced into a filter.
std::string filterLiteral(const db::Value& value);

}  // namespace incorpora::dataset
