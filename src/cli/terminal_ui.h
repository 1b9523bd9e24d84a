#pragma once

#include <string>
#include <vector>

#include "cli/progress_line.h"
#include "platform/ui/scripted_ui.h"

namespace incorpora::cli {

// The command line's ui: a scripted ui whose wait panel is drawn on the progress line and not
// kept in the transcript.
class TerminalUi : public ui::ScriptedUi {
 public:
  TerminalUi(std::vector<std::string> script, ProgressLine& progress)
      : ScriptedUi(std::move(script)), progress_(progress) {}

  void showWait(const ui::WaitState& state) override;
  void hideWait() override;

 private:
  ProgressLine& progress_;
};

}  // namespace incorpora::cli
