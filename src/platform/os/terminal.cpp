/*
 * Tells whether standard error is a terminal and how many columns it shows, using Windows console
 * calls or POSIX isatty and the TIOCGWINSZ ioctl.
 */
#include "platform/os/terminal.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace incorpora::os {

namespace {

constexpr int kDefaultWidth = 80;

}  // namespace

#ifdef _WIN32

bool stderrIsTerminal() { return _isatty(2) != 0; }

int terminalWidth() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  // Both window edges are inclusive, so the width is Right - Left + 1: columns 0..119 give 120.
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
    return info.srWindow.Right - info.srWindow.Left + 1;
  return kDefaultWidth;
}

#else

bool stderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

int terminalWidth() {
  winsize size{};
  // A reported width of zero columns falls back to 80, the same as a failed ioctl.
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return kDefaultWidth;
}

#endif

}  // namespace incorpora::os
