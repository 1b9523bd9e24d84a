/*
 * Takes the last bar with a nonzero position as the stage and shows the status only while that
 * stage is still the current one.
 */
#include "cli/run_progress.h"

#include "cli/progress_line.h"

namespace incorpora::cli {

std::string RunProgress::text(const std::vector<BarState>& bars, const std::string& status) {
  const BarState* active = nullptr;
  for (const BarState& bar : bars)
    if (bar.position > 0) active = &bar;
  std::string stage = active ? StageName(active->label) : std::string();
  if (status != status_) {
    status_ = status;
    // The stage is recorded only when the status text changes, so an unchanged status is dropped
    // once the stage moves on.
    statusStage_ = stage;
  }
  std::string shownStatus = statusStage_ == stage ? status : std::string();
  if (!active) return ProgressText("", 0, 0, shownStatus);
  return ProgressText(stage, active->position, active->max, shownStatus);
}

}  // namespace incorpora::cli
