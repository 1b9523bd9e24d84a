#pragma once

namespace incorpora::os {

// Whether standard error is a terminal, and its width in characters (80 when it tells none).
bool stderrIsTerminal();
int terminalWidth();

}  // namespace incorpora::os
