#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "app/application.h"
#include "app/tdm.h"
#include "cli/options.h"
#include "cli/progress_line.h"
#include "cli/terminal_ui.h"
#include "platform/ui/scripted_ui.h"

namespace incorpora::cli {

// The installation a command works in: --home, or where the program would look without it.
app::Installation installationOf(const GlobalOptions& options);
// Where a command writes its reports: the folder chosen (--relatorios) or else the
// installation's "relatorios" folder, never the current directory.
std::filesystem::path reportsFolder(const GlobalOptions& options, const std::string& chosen);

// A command's run in an installation, as the desktop program starts: every box is printed as a
// line "[caption] text" on standard output (on a terminal, the progress of long work is drawn on
// standard error) (a question's with " -> " and its answer, a box's
// detail on a second line) and questions are answered from --sim, --nao or --respostas, or,
// without any of them, by each box's default button (No where it names none); the main data
// module connects as at the program's start-up.
class Session {
 public:
  // Throws std::runtime_error when the answers file cannot be read.
  explicit Session(const GlobalOptions& options);
  ~Session();

  ui::ScriptedUi& ui() { return ui_; }
  ProgressLine& progress() { return progress_; }
  app::Application& application() { return *app_; }
  app::TDM& dm() { return *dm_; }

  // Creates the main data module; false when start-up asked the program to end.
  bool Start();
  // Runs a command's work: an exception it lets out goes to the program's exception handler.
  // Returns the work's exit status, 1 after an exception, 3 after a question the answers did not
  // foresee.
  int Run(const std::function<int()>& work);
  // Run after Start, which ends the command with 1 when start-up asked the program to end.
  int RunStarted(const std::function<int()>& work);

 private:
  ProgressLine progress_;
  ClearingBuffer echoBuffer_;
  std::ostream echo_;
  TerminalUi ui_;
  std::unique_ptr<app::Application> app_;
  std::unique_ptr<app::TDM> dm_;
};

}  // namespace incorpora::cli
