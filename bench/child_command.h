#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "command_figures.h"

namespace incorpora::bench {

// A command of incorpora-cli (incorporar, verificar, desincorporar, gerar, configurar, situacao)
// with the answer "sim" to every question, its transcript going to a file.
struct Command {
  std::string name;
  std::string home;
  std::vector<std::string> args;
  std::filesystem::path transcript;
};

// Runs the command in a child process of this program, so that its peak memory is its own, and
// gives back what it did. The database must not be open in this process meanwhile.
CommandFigures runInChild(const Command& command);

// The child's side: when argv asks for it, runs the command and returns the exit status of the
// child process; nothing otherwise.
std::optional<int> childMain(int argc, char** argv);

}  // namespace incorpora::bench
