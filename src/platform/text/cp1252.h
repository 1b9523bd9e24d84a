#pragma once

#include <string>
#include <string_view>

namespace incorpora::text {

// Windows-1252 bytes to UTF-8. The five undefined bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// C1 control characters of the same number, as Windows does, so every byte string round-trips.
std::string cp1252ToUtf8(std::string_view bytes);
// The same within the string: no second copy while its capacity holds the UTF-8 text.
void cp1252ToUtf8InPlace(std::string& text);

// UTF-8 to Windows-1252. Throws std::invalid_argument naming the character when the text holds
// one that Windows-1252 cannot represent, or when the text is not valid UTF-8.
std::string utf8ToCp1252(std::string_view utf8);

// Whether the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);
// Where the first malformed sequence starts, or npos when there is none.
std::size_t invalidUtf8At(std::string_view bytes);

// Reads the UTF-8 character at bytes[i] into cp and moves i past it; false when the sequence
// there is malformed, cut short, longer than needed or a surrogate.
bool decodeUtf8(std::string_view bytes, std::size_t& i, char32_t& cp);

// The Windows-1252 byte of a code point, or -1 when the code page has none.
int cp1252Byte(char32_t cp);

}  // namespace incorpora::text
