/*
 * Builds progress text and draws it as one terminal line that is overwritten in place.
 * ClearingBuffer wipes that line before it forwards any other output. ProgressLine records how
 * many characters it drew, so a shorter redraw or a clear can blank what is left over.
 */
#include "cli/progress_line.h"

namespace incorpora::cli {

namespace {

std::size_t Characters(const std::string& text) {
  std::size_t n = 0;
  // Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so "mês" counts as 3, not
  // 4.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// The leading part of text that holds at most `limit` characters.
std::string Cut(const std::string& text, std::size_t limit) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // Stops at the first byte of character limit+1, so a multi-byte character is never split.
    if (n++ == limit) return text.substr(0, i);
  }
  return text;
}

}  // namespace

std::string ProgressText(const std::string& stage, int position, int max,
                         const std::string& status) {
  std::string text = stage;
  // With position 0 neither number appears: ("RESTOS", 0, 0, "x") gives "RESTOS - x".
  if (position > 0) {
    text += (text.empty() ? "" : ": ") + std::to_string(position);
    if (max >= position) text += " de " + std::to_string(max);
  }
  if (!status.empty() && status != "...") text += (text.empty() ? "" : " - ") + status;
  return text;
}

std::string StageName(const std::string& barLabel) {
  // Trims trailing spaces, dots and colons; a label made only of those gives an empty name.
  std::size_t end = barLabel.find_last_not_of(" .:");
  return end == std::string::npos ? std::string() : barLabel.substr(0, end + 1);
}

ProgressLine::ProgressLine(std::ostream& out, bool enabled, int width)
    : out_(out), enabled_(enabled), width_(width) {}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::show(const std::string& text, Clock::time_point now) {
  if (!enabled_ || text == text_) return;
  // The throttle applies only after something was drawn, so the first text appears at once. A
  // skipped text is not stored, so the next call retries it.
  if (shown_ > 0 && now - last_ < kInterval) return;
  // Leaves the last column unused: width 80 cuts to 79 characters, and a width of 1 or less still
  // allows 1.
  std::string line = Cut(text, width_ > 1 ? width_ - 1 : 1);
  std::size_t length = Characters(line);
  out_ << '\r' << line;
  // When the new line is shorter, spaces cover the old tail and the text is written again so the
  // cursor ends right after it.
  if (length < shown_) out_ << std::string(shown_ - length, ' ') << '\r' << line;
  out_.flush();
  shown_ = length;
  text_ = text;
  last_ = now;
}

void ProgressLine::clear() {
  if (shown_ == 0) return;
  out_ << '\r' << std::string(shown_, ' ') << '\r';
  out_.flush();
  shown_ = 0;
  text_.clear();
}

ClearingBuffer::int_type ClearingBuffer::overflow(int_type c) {
  // Every character or block written through this buffer first wipes the progress line, so the
  // message starts at column 0.
  line_.clear();
  return c == traits_type::eof() ? traits_type::not_eof(c)
                                 : to_->sputc(traits_type::to_char_type(c));
}

std::streamsize ClearingBuffer::xsputn(const char* s, std::streamsize n) {
  line_.clear();
  return to_->sputn(s, n);
}

}  // namespace incorpora::cli
