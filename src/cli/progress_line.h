#pragma once

#include <chrono>
#include <ostream>
#include <streambuf>
#include <string>

namespace incorpora::cli {

// One line of progress as a long run shows it: "STAGE: n de N - status", each part left out
// when there is none ("..." is no status, N is left out when n passed it).
std::string ProgressText(const std::string& stage, int position, int max,
                         const std::string& status);

// A bar's label as the line names its stage: "RESTOS  . . :" reads "RESTOS".
std::string StageName(const std::string& barLabel);

// The progress line on a terminal: redrawn in place (carriage return), at most once per
// 100 ms, cut to the terminal's width and cleared before anything else is written or when the
// command ends. Disabled, it writes nothing at all.
class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kInterval{100};

  ProgressLine(std::ostream& out, bool enabled, int width = 80);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void show(const std::string& text, Clock::time_point now = Clock::now());
  void clear();
  bool enabled() const { return enabled_; }

 private:
  std::ostream& out_;
  bool enabled_;
  int width_;
  std::size_t shown_ = 0;  // characters on the line now
  std::string text_;
  Clock::time_point last_{};
};

// Writes to `to`, clearing the progress line first: messages never land after its text.
class ClearingBuffer : public std::streambuf {
 public:
  ClearingBuffer(std::streambuf* to, ProgressLine& line) : to_(to), line_(line) {}

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override { return to_->pubsync(); }

 private:
  std::streambuf* to_;
  ProgressLine& line_;
};

}  // namespace incorpora::cli
