/*
 * Session wires the pieces together: the progress line goes to standard error, box echoes go
 * through a ClearingBuffer to standard output, and a TerminalUi is fed from the answers file,
 * followed by the Application. Members are built in declaration order, so progress_ exists before
 * the buffer and the ui that refer to it. Start creates the data module, and Run wraps the work
 * with exception handling.
 */
#include "cli/session.h"

#include <fstream>
#include <iostream>
#include <stdexcept>

#include "app/startup.h"
#include "platform/os/terminal.h"

namespace incorpora::cli {

namespace {

std::vector<std::string> readAnswers(const std::string& file) {
  std::vector<std::string> answers;
  if (file.empty()) return answers;
  std::ifstream in(file);
  if (!in) throw std::runtime_error("não foi possível ler o arquivo de respostas " + file);
  for (std::string line; std::getline(in, line);) {
    // Strips a trailing carriage return so a file with CRLF line ends gives the same answers.
    // Blank lines are kept as answers.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    answers.push_back(line);
  }
  return answers;
}

}  // namespace

app::Installation installationOf(const GlobalOptions& options) {
  app::Installation installation = app::Installation::current();
  // --home replaces only the folder; the other fields come from Installation::current().
  if (!options.home.empty()) installation.folder = options.home;
  return installation;
}

std::filesystem::path reportsFolder(const GlobalOptions& options, const std::string& chosen) {
  // A relative chosen folder is resolved against the current directory.
  if (!chosen.empty()) return std::filesystem::absolute(chosen);
  return std::filesystem::absolute(installationOf(options).folder / "relatorios");
}

Session::Session(const GlobalOptions& options)
    : progress_(std::cerr, os::stderrIsTerminal(), os::terminalWidth()),
      echoBuffer_(std::cout.rdbuf(), progress_),
      echo_(&echoBuffer_),
      ui_(readAnswers(options.answersFile), progress_) {
  // Only "sim" and "nao" set a standing answer; any other value sets none.
  if (options.answers == "sim") ui_.setStandingAnswer(ui::Answer::Yes);
  if (options.answers == "nao") ui_.setStandingAnswer(ui::Answer::No);
  // Nobody answers a run without an answers flag: each question takes its default button.
  if (options.answers.empty() && options.answersFile.empty()) ui_.answerWithDefaults();
  ui_.setEcho(&echo_);
  app_ = std::make_unique<app::Application>(ui_, installationOf(options));
}

Session::~Session() = default;

bool Session::Start() {
  dm_ = app::CreateDataModule(*app_);
  // dm() may be used only after this call; until then dm_ is empty.
  return !app_->Terminated();
}

int Session::Run(const std::function<int()>& work) {
  try {
    int status = work();
    // The progress line is cleared on every exit path so the next output or error starts on a
    // clean line.
    progress_.clear();
    return status;
  } catch (const ui::UnexpectedQuestion& question) {
    progress_.clear();
    std::cerr << "erro: " << question.what << "\n";
    return 3;
  } catch (...) {
    progress_.clear();
    app_->HandleException(std::current_exception());
    return 1;
  }
}

int Session::RunStarted(const std::function<int()>& work) {
  return Run([&] { return Start() ? work() : 1; });
}

}  // namespace incorpora::cli
