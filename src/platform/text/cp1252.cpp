/*
 * Converts between Windows-1252 bytes and UTF-8. Bytes 0x80..0x9F go through a 32-entry table and
 * every other byte equals its code point, so each byte becomes one to three UTF-8 bytes. The
 * reverse direction decodes UTF-8 strictly and looks each code point up in the same table. The
 * validity checks share decodeUtf8 with the conversion.
 */
#include "platform/text/cp1252.h"

#include <array>
#include <cstdint>
#include <stdexcept>

namespace incorpora::text {
namespace {

// Code points of bytes 0x80..0x9F; the other bytes equal their code point.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes one to three bytes; for example, 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char32_t codePoint(unsigned char b) { return b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b; }

// Two bytes are needed from 0x80 and three from 0x800; no Windows-1252 byte needs four.
std::size_t utf8Length(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3; }

}  // namespace

std::string cp1252ToUtf8(std::string_view bytes) {
  std::string text(bytes);
  cp1252ToUtf8InPlace(text);
  return text;
}

void cp1252ToUtf8InPlace(std::string& text) {
  // A first pass sizes the result so that one resize suffices: "é€" as E9 80 grows from 2 bytes to
  // 5 (C3 A9, E2 82 AC).
  std::size_t size = 0;
  for (unsigned char b : text) size += utf8Length(codePoint(b));
  std::size_t from = text.size();
  text.resize(size);
  // From the end: what is written never reaches a byte not yet read.
  for (std::size_t to = size; from > 0;) {
    char32_t cp = codePoint(static_cast<unsigned char>(text[--from]));
    std::size_t length = utf8Length(cp);
    to -= length;
    if (length == 1) {
      text[to] = static_cast<char>(cp);
      continue;
    }
    // Continuation bytes are filled from the last one backwards, six bits each, and the lead byte
    // takes the rest: 0xE9 gives A9, then C3.
    for (std::size_t k = length - 1; k > 0; --k, cp >>= 6)
      text[to + k] = static_cast<char>(0x80 | (cp & 0x3F));
    text[to] = static_cast<char>((length == 2 ? 0xC0 : 0xE0) | cp);
  }
}

bool decodeUtf8(std::string_view bytes, std::size_t& i, char32_t& cp) {
  auto b = static_cast<unsigned char>(bytes[i]);
  // The lead byte sets how many continuation bytes follow; 0x80..0xBF and 0xF8..0xFF are never
  // lead bytes.
  int extra = b < 0x80             ? 0
              : (b & 0xE0) == 0xC0 ? 1
              : (b & 0xF0) == 0xE0 ? 2
              : (b & 0xF8) == 0xF0 ? 3
                                   : -1;
  // bytes.size() - i <= extra means fewer than extra bytes remain after the lead, as with a lone
  // E2 at the end. On any failure i is left unchanged; the caller must keep i below bytes.size().
  if (extra < 0 || bytes.size() - i <= static_cast<std::size_t>(extra)) return false;
  // Masks off the lead's length prefix: C3 keeps 0x03.
  char32_t c = b & (0x7F >> extra);
  for (int k = 1; k <= extra; ++k) {
    auto next = static_cast<unsigned char>(bytes[i + k]);
    if ((next & 0xC0) != 0x80) return false;
    c = (c << 6) | (next & 0x3F);
  }
  // The shortest form only, and no surrogates: C0 80 is not another way to write NUL.
  constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  cp = c;
  i += static_cast<std::size_t>(extra) + 1;
  return true;
}

int cp1252Byte(char32_t cp) {
  // The control and Latin-1 ranges map to themselves, while 0x80..0x9F is reached only through the
  // table, so U+0081 gives 0x81 but U+0080 has no byte.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (std::size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == cp) return static_cast<int>(0x80 + i);
  return -1;
}

std::size_t invalidUtf8At(std::string_view bytes) {
  char32_t cp = 0;
  for (std::size_t i = 0; i < bytes.size();)
    if (!decodeUtf8(bytes, i, cp)) return i;
  return std::string_view::npos;
}

bool isValidUtf8(std::string_view bytes) { return invalidUtf8At(bytes) == std::string_view::npos; }

std::string utf8ToCp1252(std::string_view utf8) {
  std::string out;
  // One output byte per character, and each character takes at least one input byte, so the input
  // size is enough.
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    // Any malformed sequence or unmappable character aborts the whole conversion, and no partial
    // output is returned.
    if (!decodeUtf8(utf8, i, cp)) throw std::invalid_argument("texto não está em UTF-8 válido");
    int b = cp1252Byte(cp);
    if (b < 0) {
      std::string shown;
      appendUtf8(shown, cp);
      throw std::invalid_argument("caractere \"" + shown + "\" não pode ser gravado em WIN1252");
    }
    out += static_cast<char>(b);
  }
  return out;
}

}  // namespace incorpora::text
