#pragma once

#include <string>
#include <vector>

namespace incorpora::testing {

// What a program run to its end left: its exit status (-1 when a signal ended it, with the
// signal's number in signal) and what it printed.
struct ProcessResult {
  int status = -1;
  int signal = 0;
  std::string out;
  std::string err;
};

// A program started and not yet waited for.
struct RunningProcess {
  int pid = -1;
  std::string outFile, errFile;
};

// Starts a program (argv[0] is its path) with no standard input, in this process's environment
// plus the variables given as NAME=VALUE.
RunningProcess startProcess(const std::vector<std::string>& argv,
                            const std::vector<std::string>& variables = {});
// Waits for it to end.
ProcessResult finishProcess(const RunningProcess& process);
// Whether it has ended, without waiting for it (finishProcess still collects it).
bool processEnded(const RunningProcess& process);
// Both: runs a program to its end.
ProcessResult runProcess(const std::vector<std::string>& argv);

}  // namespace incorpora::testing
