#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/month_marks.h"
#include "support/books_dump.h"
#include "support/oracles.h"
#include "support/process.h"
#include "support/test_database.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

// One of the demo's entities: its company at the city hall, its installation, the folder its
// file sets go to, and the month whose run is also undone and killed.
struct Entity {
  int company;
  fs::path home;
  fs::path files;
  int undoneMonth;
};

// Three entities incorporated month by month, interleaved, at one city hall, through the command
// line. Embedded databases are opened by one process at a time: the test holds none while a
// command runs.
class EntitiesKeptApart : public ::testing::Test {
 protected:
  static ProcessResult cli(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), INCORPORA_CLI);
    return runProcess(arguments);
  }
  std::vector<std::string> command(const Entity& e, const std::string& name, int month) const {
    std::vector<std::string> argv = {INCORPORA_CLI, "--home", cityHall.string(),
                                     "--sim",       name,     "--pasta",
                                     folderOf(e),   "--mes",  std::to_string(month)};
    if (name == "incorporar") argv.insert(argv.end(), {"--relatorios", reports.string()});
    return argv;
  }
  ProcessResult run(const Entity& e, const std::string& name, int month) const {
    return runProcess(command(e, name, month));
  }
  static std::string folderOf(const Entity& e) { return e.files.string() + "/"; }

  void generate(const Entity& e, int month) const {
    fs::create_directories(e.files);
    ProcessResult r =
        cli({"--home", e.home.string(), "--sim", "gerar", "--mes", std::to_string(month),
             "--destino", folderOf(e), "--relatorios", reports.string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }

  db::Connection open(const fs::path& home) const {
    return db::Connection(clientLibrary(), embedded(home / "ARQ2018" / "VELU2018.FDB"));
  }
  BooksDump whole() const {
    db::Connection books = open(cityHall);
    return dumpBooks(books);
  }
  BooksDump others(const Entity& e) const {
    db::Connection books = open(cityHall);
    return dumpBooksExceptCompany(books, e.company);
  }
  oracles::Differences oraclesOf(const Entity& e, int month) const {
    db::Connection books = open(cityHall);
    db::Connection own = open(e.home);
    return oracles::atMonthEnd(books, own, oracles::Entity{e.company, e.files, 2018}, month);
  }

  // The month's run, which must finish; its length.
  microseconds incorporate(const Entity& e, int month) const {
    const auto began = Clock::now();
    ProcessResult r = run(e, "incorporar", month);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return std::chrono::duration_cast<microseconds>(Clock::now() - began);
  }
  void undo(const Entity& e, int month) const {
    ProcessResult r = run(e, "desincorporar", month);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }

  // Starts the month's run and kills it (SIGKILL) after `delay`; true when it was killed before
  // it ended. The engine's shared memory may keep a mutex the killed process held: it gets a
  // lock folder of its own.
  bool killAfter(const Entity& e, int month, microseconds delay) {
    const fs::path locks = demo / ("travas-" + std::to_string(++kills_));
    fs::create_directories(locks);
    RunningProcess p =
        startProcess(command(e, "incorporar", month),
                     {"FIREBIRD_LOCK=" + locks.string(), "FIREBIRD_TMP=" + locks.string()});
    std::this_thread::sleep_for(delay);
    kill(p.pid, SIGKILL);
    return finishProcess(p).signal == SIGKILL;
  }

  // The month's mark: none before a run's first change or after an undo.
  std::optional<MonthState> markOf(const Entity& e, int month) const {
    db::Connection books = open(cityHall);
    const auto marks = MonthMarks(books, e.company);
    const auto mark = marks.find(month);
    if (mark == marks.end()) return std::nullopt;
    return mark->second;
  }

  // The month undone, then a run of it killed midway and run again: none of them touches another
  // entity's rows or the city hall's own.
  void undoAndKill(const Entity& e, int month, microseconds length) {
    const BooksDump before = others(e);
    undo(e, month);
    EXPECT_EQ(othersDifferences(before, others(e)), "") << "the undo";
    // The kill's moment is halved between one too early (no change yet) and one too late (the
    // run had finished, and is undone again); a loaded machine moves the run's middle, so a
    // narrow interval is widened again.
    microseconds early{0}, late = length;
    bool midway = false;
    for (int attempt = 0; attempt < 20; ++attempt) {
      if (late - early < length / 20) {
        early = std::max(microseconds{0}, early - length / 10);
        late += length / 10;
      }
      const microseconds delay = (early + late) / 2;
      const bool killed = killAfter(e, month, delay);
      EXPECT_EQ(othersDifferences(before, others(e)), "")
          << "the run killed after " << delay.count() << " µs";
      const std::optional<MonthState> mark = markOf(e, month);
      midway = killed && mark == MonthState::Unfinished;
      if (midway) break;
      if (mark) {
        late = delay;
        undo(e, month);
      } else {
        early = delay;
      }
    }
    EXPECT_TRUE(midway) << "no kill landed between the run's first change and its end";
    incorporate(e, month);
    EXPECT_EQ(othersDifferences(before, others(e)), "") << "the run after the kill";
  }

  static inline const fs::path demo = scratchDir() / "demo-isolamento";
  static inline const fs::path cityHall = demo / "prefeitura";
  static inline const fs::path reports = demo / "relatorios";
  int kills_ = 0;
};

// For months 1 to 3, the council, the agency and the fund in turn: each run, its re-run, and for
// one month of each the undo and a run killed midway then run again, leave every other entity's
// rows and the city hall's own as they were; each run's books hold the entity's oracles, and a
// re-run changes no row at all.
TEST_F(EntitiesKeptApart, EachEntitysRunsLeaveTheOthersBooksAsTheyWere) {
  fs::remove_all(demo);
  ProcessResult made = cli({"demo", demo.string(), "--tamanho", "minimo", "--entidades", "3"});
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  const std::vector<Entity> entities = {{2, demo / "entidade", demo / "arquivos", 1},
                                        {3, demo / "entidade-3", demo / "arquivos-3", 2},
                                        {4, demo / "entidade-4", demo / "arquivos-4", 3}};
  for (int month = 1; month <= 3; ++month) {
    for (const Entity& e : entities) {
      SCOPED_TRACE("entidade " + std::to_string(e.company) + ", mês " + std::to_string(month));
      ASSERT_NO_FATAL_FAILURE(generate(e, month));
      const BooksDump before = others(e);
      const microseconds length = incorporate(e, month);
      oracles::Differences found = oraclesOf(e, month);
      EXPECT_TRUE(found.empty()) << oracles::listed(found);
      EXPECT_EQ(othersDifferences(before, others(e)), "") << "the run";

      const BooksDump booked = whole();
      incorporate(e, month);
      EXPECT_EQ(dumpDifferences(booked, whole()), "") << "the re-run";

      if (month == e.undoneMonth) {
        // The undo zeroes rows and reverses deposits rather than deleting: the books are judged
        // by the oracles.
        undoAndKill(e, month, length);
        found = oraclesOf(e, month);
        EXPECT_TRUE(found.empty()) << oracles::listed(found);
      }
    }
  }
}

}  // namespace
}  // namespace incorpora::testing
