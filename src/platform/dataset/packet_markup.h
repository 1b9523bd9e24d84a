#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace incorpora::dataset
