#include "cli/terminal_ui.h"

namespace incorpora::cli {

void TerminalUi::showWait(const ui::WaitState& state) {
  ScriptedUi::showWait(state);
  bool named = !state.status.empty() && state.status != "...";
  if (!named) return;
  if (state.progressVisible)
    progress_.show(ProgressText(state.status, state.position, state.maximum, ""));
  else
    progress_.show(state.status);
}

void TerminalUi::hideWait() {
  ScriptedUi::hideWait();
  progress_.clear();
}

}  // namespace incorpora::cli
