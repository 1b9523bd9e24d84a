/*
 * Starts programs with posix_spawn, their standard input read from /dev/null and their output and
 * error written to numbered files in the scratch folder, then reaps them and reads those files
 * back. startProcess hands back the pid with both file names. finishProcess, or runProcess for
 * both steps, waits for the end and collects the status and the text. processEnded only peeks, so
 * a caller that polls with it must still call finishProcess to reap the child and read its output.
 */
#include "support/process.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/test_database.h"

extern char** environ;

namespace incorpora::testing {
namespace {

std::string slurp(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

RunningProcess startProcess(const std::vector<std::string>& argv,
                            const std::vector<std::string>& variables) {
  // Numbers the runs of this process, so each run writes its own pair of files: processo-1.out and
  // .err, then processo-2.out and .err.
  static int runs = 0;
  std::string base = (scratchDir() / ("processo-" + std::to_string(++runs))).string();
  RunningProcess process{-1, base + ".out", base + ".err"};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, process.outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&files, 2, process.errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  for (const std::string& v : variables) env.push_back(const_cast<char*>(v.c_str()));
  // The given NAME=VALUE entries come first, followed by every entry of this process's
  // environment.
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back(nullptr);
  pid_t pid = 0;
  // args[0] is used as a path, with no PATH search; posix_spawn reports failure through its return
  // value, not errno.
  int failed = posix_spawn(&pid, args[0], &files, nullptr, args.data(), env.data());
  // Destroyed before any throw, so the file actions are released whether or not the spawn worked.
  posix_spawn_file_actions_destroy(&files);
  if (failed) throw std::runtime_error("não foi possível executar " + argv[0]);
  process.pid = pid;
  return process;
}

ProcessResult finishProcess(const RunningProcess& process) {
  int wstatus = 0;
  // A wait interrupted by a signal is retried until waitpid returns for this child.
  while (waitpid(process.pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  ProcessResult result;
  // status keeps its -1 default when the child was ended by a signal; signal keeps its 0 default
  // on a normal exit.
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
  result.out = slurp(process.outFile);
  result.err = slurp(process.errFile);
  return result;
}

bool processEnded(const RunningProcess& process) {
  siginfo_t info{};
  // WNOWAIT leaves an ended child waitable for finishProcess. Under WNOHANG the zeroed si_pid
  // stays 0 while the child still runs.
  waitid(P_PID, process.pid, &info, WEXITED | WNOHANG | WNOWAIT);
  return info.si_pid != 0;
}

ProcessResult runProcess(const std::vector<std::string>& argv) {
  return finishProcess(startProcess(argv));
}

}  // namespace incorpora::testing
