#pragma once

namespace incorpora::gui {

// Runs the desktop program; returns the exit status.
int runApplication(int argc, char** argv);

}  // namespace incorpora::gui
