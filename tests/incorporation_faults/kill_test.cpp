#include <signal.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "common/month_marks.h"
#include "incorporation_faults/run_fixture.h"
#include "support/test_database.h"

namespace incorpora::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

// Runs killed (SIGKILL) at random moments and then run again give the books of runs that were
// never interrupted.
class KilledRun : public RunTest {
 protected:
  // Runs a command to its end; its length, for the spread of the kills.
  microseconds timed(const std::string& name, int month) {
    auto began = Clock::now();
    ProcessResult r = run(name, month);
    EXPECT_EQ(r.status, 0) << describe(r);
    return std::chrono::duration_cast<microseconds>(Clock::now() - began);
  }

  // Starts the command, kills it after `delay` unless it ended before; true when it was killed.
  // The engine's shared memory (lock table, trace) has mutexes a killed process may hold for
  // ever: the killed run gets a lock folder of its own, so that nobody else waits on them.
  bool killAfter(const std::string& name, int month, microseconds delay) {
    std::filesystem::path locks = folder / ("travas-" + std::to_string(++kills_));
    std::filesystem::create_directories(locks);
    RunningProcess p = startProcess(command(name, month), {"FIREBIRD_LOCK=" + locks.string(),
                                                           "FIREBIRD_TMP=" + locks.string()});
    std::this_thread::sleep_for(delay);
    kill(p.pid, SIGKILL);
    return finishProcess(p).signal == SIGKILL;
  }

  // Kills the command from the state saved as `from` until `wanted` kills landed (a run may end
  // before its kill: at most three times as many rounds), each time runs it again to its end, and
  // compares the books with `expected`. Returns the kills that landed.
  // An incorporation killed after changing the books leaves its month marked unfinished; the
  // run again marks it finished. An undo run again leaves no mark.
  int killAndRerun(const std::string& name, int month, const std::string& from, int wanted,
                   microseconds length, const BooksDump& expected) {
    const bool incorporating = name == "incorporar";
    restore(from);
    const BooksDump before = withoutMarks(books());
    // The run's last part is the read-only comparison, and a loaded machine runs the later
    // rounds faster than the timed one: kills spread over the first seven tenths.
    std::uniform_int_distribution<long> spread(0, length.count() * 7 / 10);
    int killed = 0;
    for (int round = 0; killed < wanted && round < 3 * wanted; ++round) {
      restore(from);
      microseconds delay(spread(random_));
      SCOPED_TRACE(name + " do mês " + std::to_string(month) + " morto após " +
                   std::to_string(delay.count()) + " µs");
      if (killAfter(name, month, delay)) {
        ++killed;
        if (incorporating) {
          const BooksDump now = withoutMarks(books());
          const std::string mark = markOf(month);
          if (mark == "F") {
            EXPECT_EQ(dumpDifferences(withoutMarks(expected), now), "");
          }
          if (now != before && now != withoutMarks(expected)) {
            EXPECT_EQ(mark, "I") << dumpDifferences(before, now);
          }
        }
      }
      ProcessResult again = run(name, month);
      EXPECT_EQ(again.signal, 0) << describe(again);
      EXPECT_EQ(dumpDifferences(expected, books()), "") << describe(again);
      EXPECT_EQ(markOf(month), incorporating ? "F" : "");
    }
    return killed;
  }

  static BooksDump withoutMarks(BooksDump dump) {
    dump.erase("INCORPORACAO_MES");
    return dump;
  }

  // The entity's mark of the month: "I" unfinished, "F" finished, "" none.
  std::string markOf(int month) const {
    db::Connection cityHall(clientLibrary(), embedded(yearlyDatabaseFile()));
    for (const auto& [marked, state] : MonthMarks(cityHall, 2))
      if (marked == month) return state == MonthState::Finished ? "F" : "I";
    return "";
  }

  std::mt19937 random_{std::random_device{}()};
  int kills_ = 0;
};

TEST_F(KilledRun, AKilledIncorporationRunAgainGivesTheBooksOfAnUninterruptedOne) {
  save("mes-0");
  std::vector<BooksDump> expected(4);
  std::vector<microseconds> length(4);
  for (int month = 1; month <= 3; ++month) {
    length[month] = timed("incorporar", month);
    expected[month] = books();
    save("mes-" + std::to_string(month));
  }
  int killed = 0;
  for (int month = 1; month <= 3; ++month)
    killed += killAndRerun("incorporar", month, "mes-" + std::to_string(month - 1), 7,
                           length[month], expected[month]);
  std::cout << "incorporar: " << killed << " execuções mortas\n";
  EXPECT_GE(killed, 21);
}

TEST_F(KilledRun, AKilledDeincorporationRunAgainGivesTheBooksOfAnUninterruptedOne) {
  for (int month = 1; month <= 3; ++month) ASSERT_EQ(run("incorporar", month).status, 0);
  save("mes-3");
  microseconds length = timed("desincorporar", 3);
  BooksDump expected = books();
  int killed = killAndRerun("desincorporar", 3, "mes-3", 8, length, expected);
  std::cout << "desincorporar: " << killed << " execuções mortas\n";
  EXPECT_GE(killed, 8);
}

}  // namespace
}  // namespace incorpora::testing
