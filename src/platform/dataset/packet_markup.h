#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace incorpora::dataset {

// Elements a packet nests: DATAPACKET, METADATA, FIELDS, FIELD, PARAM.
constexpr int kPacketDepth = 5;

struct MarkupFault {
  std::size_t offset;  // in the text checked
  std::string fault;
};

// Checks a packet's UTF-8 text before the XML parser builds its tree, for what a packet never
// holds and the parser would keep or pay for: declarations (<!DOCTYPE, <!ENTITY ...), references
// other than the five predefined entities and real characters (&#0; would cut a value), and
// elements nested deeper than a packet's, which cost memory per level before the parser fails.
std::optional<MarkupFault> checkMarkup(std::string_view xml);

// Where a packet's rows are: the text between the start tag of its ROWDATA and the end tag, and
// the end of each element inside, where that text can be cut into pieces parsed one at a time.
struct RowSpans {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::vector<std::size_t> cuts;  // ascending, each after the '>' that closes an element
};

// The row spans of a packet whose markup passes checkMarkup; nothing when it has no ROWDATA with
// content at the second level, or its markup is not closed as the spans need.
std::optional<RowSpans> findRowSpans(std::string_view xml);

}  // namespace incorpora::dataset
