#pragma once

namespace incorpora::gui {

// Runs the desktop program: start-up, then the window of the mode the third parameter names.
// Returns the exit status: 0 after a normal run, 1 when start-up stopped or refused the mode.
int runApplication(int argc, char** argv);

}  // namespace incorpora::gui
