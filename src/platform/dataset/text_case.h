#pragma once

#include <string>
#include <string_view>

namespace incorpora::dataset {

// Upper/lower case of UTF-8 text: ASCII letters and the accented Latin-1 letters (ç, ã, é ...).
std::string upperText(std::string_view text);
std::string lowerText(std::string_view text);

// SQL LIKE: "%" any run of characters, "_" one character (UTF-8 aware); case-sensitive.
bool likeMatch(std::string_view text, std::string_view pattern);

}  // namespace incorpora::dataset
