/*
 * Small text helpers that work byte by byte, so the bytes of multi-byte UTF-8 characters pass
 * through the case mapping and trimming unchanged.
 */
#include "common/text_helpers.h"

#include <algorithm>

namespace incorpora {

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string Trim(const std::string& text) {
  // Every byte up to the space, tabs and line breaks included, counts as blank; bytes above 127
  // never do.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  auto first = std::find_if_not(text.begin(), text.end(), blank);
  auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
  return first < last ? std::string(first, last) : std::string();
}

std::string WithoutTrailingBlanks(std::string text) {
  // With no non-space character, npos + 1 wraps to 0 and the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string ComparedKey(std::initializer_list<std::string> parts) {
  std::string key;
  // The separator after each part keeps ("ab","c") apart from ("a","bc"), while "x  " and "x" give
  // the same key.
  for (const std::string& part : parts) key += WithoutTrailingBlanks(part) + '\x1f';
  return key;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string ReplaceChar(std::string text, char from, char to) {
  std::replace(text.begin(), text.end(), from, to);
  return text;
}

std::string StripCodeSeparators(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c != '-' && c != '.' && c != '/') result += c;
  }
  return result;
}

}  // namespace incorpora
