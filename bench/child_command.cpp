/*
 * Runs one incorpora-cli command in a fresh copy of this program and reads back its figures. The
 * parent re-executes /proc/self/exe with a flag, a figures file, the transcript, the command name
 * and the home folder, followed by the command's arguments. childMain recognises that layout,
 * sends output to the transcript and runs the command between two statement-count snapshots. It
 * then writes the figures file, which runInChild loads after the child exits, adding the peak
 * memory reported by wait4.
 */
#include "child_command.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>

#include "cli/options.h"
#include "timing.h"

namespace incorpora::bench {
namespace {

constexpr const char* kChildFlag = "--processo-filho";

int runCommand(const std::string& name, const cli::GlobalOptions& home, const cli::Args& args) {
  static const std::map<std::string,
                        std::function<int(const cli::GlobalOptions&, const cli::Args&)>>
      commands = {{"incorporar", cli::runIncorporar},       {"verificar", cli::runVerificar},
                  {"desincorporar", cli::runDesincorporar}, {"gerar", cli::runGerar},
                  {"configurar", cli::runConfigurar},       {"situacao", cli::runSituacao}};
  // std::map::at throws std::out_of_range for an unknown name; childMain catches it and reports
  // status 1.
  return commands.at(name)(home, args);
}

void redirectOutput(const std::filesystem::path& transcript) {
  int file = open(transcript.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file < 0) throw std::runtime_error("não foi possível criar " + transcript.string());
  // Both streams go to the transcript. The original descriptor is closed because the duplicates
  // keep the file open.
  dup2(file, STDOUT_FILENO);
  dup2(file, STDERR_FILENO);
  close(file);
}

}  // namespace

CommandFigures runInChild(const Command& command) {
  std::filesystem::path figures = command.transcript.string() + ".numeros";
  std::vector<std::string> argv = {"/proc/self/exe",   kChildFlag,   figures.string(),
                                   command.transcript, command.name, command.home};
  argv.insert(argv.end(), command.args.begin(), command.args.end());
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork falhou");
  if (pid == 0) {
    execv("/proc/self/exe", raw.data());
    // Exit code 127 marks a failed exec, which the parent reports as the child not finishing.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 falhou");
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 127)
    throw std::runtime_error(command.name + ": o processo filho não terminou: veja " +
                             command.transcript.string());
  CommandFigures f = load(figures);
  // ru_maxrss is in kilobytes on Linux, so 524288 becomes 512 MB, with any remainder truncated.
  f.peakMb = usage.ru_maxrss / 1024;
  return f;
}

std::optional<int> childMain(int argc, char** argv) {
  if (argc < 6 || std::string(argv[1]) != kChildFlag) return std::nullopt;
  redirectOutput(argv[3]);
  cli::GlobalOptions home{argv[5], "sim", ""};
  cli::Args args(argv + 6, argv + argc);
  auto before = db::statement_counts::snapshot();
  auto commits = db::statement_counts::commits();
  auto start = Clock::now();
  int status = 1;
  try {
    status = runCommand(argv[4], home, args);
  } catch (const std::exception& e) {
    std::cerr << "erro: " << e.what() << "\n";
  }
  double seconds = secondsSince(start);
  auto after = db::statement_counts::snapshot();
  CommandFigures f = figuresBetween(before, after);
  saveBusiest(before, after, 25, std::string(argv[3]) + ".textos");
  f.bookings = db::statement_counts::commits() - commits;
  f.status = status;
  f.seconds = seconds;
  std::cout.flush();
  save(f, argv[2]);
  // Returns 0 whatever the command did; the command's own status travels in the figures file.
  return 0;
}

}  // namespace incorpora::bench
