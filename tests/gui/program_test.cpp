#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/entity_database.h"
#include "support/installation_fixture.h"
#include "support/process.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;

// Whether the program has come up and waits for the person: its database open and its thread
// asleep in the event loop's poll.
bool waitingForThePerson(int pid) {
  std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
  std::string sleepingIn;
  wchan >> sleepingIn;
  if (!sleepingIn.starts_with("poll_schedule_timeout")) return false;
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
    if (fs::read_symlink(fd.path(), ec).filename() == "VELU2018.FDB") return true;
  return false;
}

// The desktop program itself, started as the suite's main module starts it.
class Program : public InstallationTest {
 protected:
  void SetUp() override {
    InstallationTest::SetUp();
    useYearlyDatabase(freshEntityDatabase()).reset();
    createChartDatabase().reset();
    writeIni(standardIni());
    setenv("VELU_HOME", folder.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("VELU_HOME");
    InstallationTest::TearDown();
  }
  // Starts it, asks it to end with the signal once it is up, and waits for its end.
  ProcessResult askToEnd(const std::vector<std::string>& arguments, int signal) {
    std::vector<std::string> argv{INCORPORA_GUI};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    RunningProcess program = startProcess(argv);
    for (int tries = 0, ready = 0; tries < 600 && ready < 3; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ready = waitingForThePerson(program.pid) ? ready + 1 : 0;
    }
    kill(program.pid, signal);
    return finishProcess(program);
  }
};

TEST_F(Program, EndsInOrderWhenAskedToAndReadsItsModeAsGiven) {
  struct Case {
    std::vector<std::string> arguments;
    int signal;
  } cases[] = {
      {{"a", "b", "1"}, SIGTERM},
      {{"a", "b", "1"}, SIGINT},
      {{"-reverse", "b", "1"}, SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + std::to_string(c.signal));
    ProcessResult r = askToEnd(c.arguments, c.signal);
    EXPECT_EQ(r.signal, 0) << "the signal ended it where it stood";
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }
}

}  // namespace
}  // namespace incorpora::testing
