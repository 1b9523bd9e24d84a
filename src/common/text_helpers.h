#pragma once

#include <initializer_list>
#include <string>

namespace incorpora {

// Upper- and lower-casing of the letters a to z only: accented letters keep their case, as the
// system's message matching expects.
std::string Upper(std::string text);
std::string Lower(std::string text);
// Without leading and trailing blanks and control characters.
std::string Trim(const std::string& text);
// Without trailing blanks: the text as the database compares it.
std::string WithoutTrailingBlanks(std::string text);
// The texts as one key, each as the database compares it.
std::string ComparedKey(std::initializer_list<std::string> parts);
// Whether part occurs in text, case and all.
bool Contains(const std::string& text, const std::string& part);

// A copy of text with every `from` replaced by `to`.
std::string ReplaceChar(std::string text, char from, char to);
// A copy of text without "-", "." and "/".
std::string StripCodeSeparators(const std::string& text);

}  // namespace incorpora
