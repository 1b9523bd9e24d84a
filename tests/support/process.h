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

// Runs a program (argv[0] is its path) with no standard input and waits for it to end.
ProcessResult runProcess(const std::vector<std::string>& argv);

}  // namespace incorpora::testing
