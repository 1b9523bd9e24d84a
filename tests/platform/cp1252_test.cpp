/*
 * Tests conversion between UTF-8 and Windows-1252 bytes: round trips of Portuguese text and of
 * every non-zero byte value, errors for text the code page cannot hold or that is not UTF-8, and
 * UTF-8 validity checks with the offset of the first bad byte.
 */
#include "platform/text/cp1252.h"

#include <gtest/gtest.h>

namespace incorpora::text {
namespace {

TEST(Cp1252, PortugueseTextRoundTrips) {
  std::string utf8 = "Ação º Çé ã € “aspas”";
  std::string bytes = utf8ToCp1252(utf8);
  EXPECT_EQ(bytes,
            "A\xE7\xE3o \xBA \xC7\xE9 \xE3 \x80 \x93"
            "aspas\x94");
  EXPECT_EQ(cp1252ToUtf8(bytes), utf8);
}

TEST(Cp1252, EveryByteRoundTrips) {
  std::string all;
  // Byte 0 is left out. Every other byte value must map to some UTF-8 text and back unchanged.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(all)), all);
}

TEST(Cp1252, RefusesWhatItCannotHold) {
  EXPECT_THROW(utf8ToCp1252("中"), std::invalid_argument);
  EXPECT_THROW(utf8ToCp1252("\xC3"), std::invalid_argument);       // truncated sequence
  EXPECT_THROW(utf8ToCp1252("\xE9t\xE9"), std::invalid_argument);  // Latin-1 bytes, not UTF-8
}

}  // namespace
}  // namespace incorpora::text

namespace incorpora::text {
namespace {

TEST(Utf8, TellsWellFormedFromNot) {
  EXPECT_TRUE(isValidUtf8("Ação 中 €"));
  EXPECT_TRUE(isValidUtf8(""));
  EXPECT_FALSE(isValidUtf8("A\xE7\xE3o"));  // Windows-1252 bytes
  EXPECT_FALSE(isValidUtf8("\xC3"));
  EXPECT_FALSE(isValidUtf8("\xE2\x82"));
  EXPECT_TRUE(isValidUtf8("\xF0\x9F\x98\x80"));
  // Longer forms than needed (C0 80 would be a NUL), surrogates, past U+10FFFF.
  for (std::string_view bad : {"\xC0\x80", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"})
    EXPECT_FALSE(isValidUtf8(bad)) << bad;
  // 'A' takes one byte and 'ç' two, so the overlong C0 80 pair starts at offset 3.
  EXPECT_EQ(invalidUtf8At("Aç\xC0\x80"), 3u);
  EXPECT_EQ(invalidUtf8At("Ação"), std::string_view::npos);
}

}  // namespace
}  // namespace incorpora::text
