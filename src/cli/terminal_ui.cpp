#include "cli/terminal_ui.h"

namespace incorpora::cli {

// Drawn, not recorded: a long loop repaints its panel once per row, and a transcript entry per
// repaint held tens of megabytes by the end of a month's undo.
void TerminalUi::showWait(const ui::WaitState& state) {
  bool named = !state.status.empty() && state.status != "...";
  if (!named) return;
  if (state.progressVisible)
    progress_.show(ProgressText(state.status, state.position, state.maximum, ""));
  else
    progress_.show(state.status);
}

void TerminalUi::hideWait() { progress_.clear(); }

}  // namespace incorpora::cli
