/*
 * Changes the case of UTF-8 text byte by byte and matches LIKE patterns against it. Case changes
 * cover ASCII letters and two-byte sequences led by 0xC3. likeMatch matches literal bytes exactly,
 * and only '_' and '%' step by whole UTF-8 characters.
 */
#include "platform/dataset/text_case.h"

namespace incorpora::dataset {
namespace {

std::string changeCase(std::string_view text, bool upper) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto c = static_cast<unsigned char>(out[i]);
    // ASCII letters move by 32 between upper and lower case.
    if (upper && c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + 32);
    // A 0xC3 lead byte and the byte after it are handled as one character. The second byte moves
    // by 0x20 inside the given range, with one byte excluded from each range, and the loop skips
    // that byte so it is never read as ASCII.
    if (c == 0xC3 && i + 1 < out.size()) {
      auto d = static_cast<unsigned char>(out[i + 1]);
      if (upper && d >= 0xA0 && d <= 0xBE && d != 0xB7) out[i + 1] = static_cast<char>(d - 0x20);
      if (!upper && d >= 0x80 && d <= 0x9E && d != 0x97) out[i + 1] = static_cast<char>(d + 0x20);
      ++i;
    }
  }
  return out;
}

std::size_t charLength(std::string_view s, std::size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  // The sequence length comes from the lead byte and is clamped to the end of the text, so a
  // truncated sequence never runs past it.
  std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return std::min(n, s.size() - i);
}

}  // namespace

std::string upperText(std::string_view text) { return changeCase(text, true); }
std::string lowerText(std::string_view text) { return changeCase(text, false); }

bool likeMatch(std::string_view s, std::string_view p) {
  std::size_t si = 0, pi = 0;
  std::size_t starP = std::string_view::npos, starS = 0;
  // Matching is greedy and backtracks to the last '%'. On a mismatch that '%' absorbs one more
  // character and matching resumes after it, so "a%c" matches "abbc".
  while (si < s.size()) {
    if (pi < p.size() && p[pi] == '%') {
      starP = pi++;
      starS = si;
    } else if (pi < p.size() && p[pi] == '_') {
      ++pi;
      si += charLength(s, si);
    } else if (pi < p.size() && p[pi] == s[si]) {
      ++pi;
      ++si;
    } else if (starP != std::string_view::npos) {
      pi = starP + 1;
      starS += charLength(s, starS);
      si = starS;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '%') ++pi;
  // A '%' left at the end of the pattern matches the empty rest, so "ab%" matches "ab". Any other
  // leftover fails.
  return pi == p.size();
}

}  // namespace incorpora::dataset
