#pragma once

#include <string>
#include <vector>

namespace incorpora::cli {

// A progress bar of the incorporation form as the progress line reads it.
struct BarState {
  std::string label;
  int position = 0;
  int max = 0;
};

// The incorporation run's progress line from its bars (top to bottom) and status text: the
// stage is the lowest bar that moved, since the stages run top to bottom; the status text is
// shown only with the stage it was set in, so a decree's text is not carried into later stages.
class RunProgress {
 public:
  std::string text(const std::vector<BarState>& bars, const std::string& status);

 private:
  std::string status_;
  std::string statusStage_;
};

}  // namespace incorpora::cli
