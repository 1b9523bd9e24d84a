#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "booking_fixture.h"

extern char** environ;

namespace incorpora::testing {
namespace {

// A process that books in a loop, killed (SIGKILL) at a random moment: the database holds the
// last committed booking whole, never part of one, and the entity's lock is in place.
class KilledBooking : public BookingTest {
 protected:
  void reattach() {
    db_ = std::make_unique<db::Connection>(clientLibrary(), embedded(yearlyDatabaseFile()));
  }

  // Starts the loop, waits for its first booking, lets it run `delay` and kills it.
  void runAndKill(const std::string& ficha, std::chrono::microseconds delay) {
    // The engine's shared memory has mutexes a killed process may hold for ever: the loop gets a
    // lock folder of its own, so that nobody else waits on them.
    std::filesystem::path locks = folder / ("travas-" + std::to_string(++kills_));
    std::filesystem::create_directories(locks);
    std::vector<std::string> variables = {"FIREBIRD_LOCK=" + locks.string(),
                                          "FIREBIRD_TMP=" + locks.string()};
    std::vector<char*> env;
    for (std::string& v : variables) env.push_back(v.data());
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(nullptr);
    std::string home = folder.string();
    char* argv[] = {const_cast<char*>(BOOKING_LOOP), home.data(), const_cast<char*>(ficha.c_str()),
                    nullptr};
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      execve(BOOKING_LOOP, argv, env.data());
      _exit(127);
    }
    close(out[1]);
    char line[16] = {};
    ssize_t got = read(out[0], line, sizeof line - 1);
    close(out[0]);
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_EQ(std::string(line, got > 0 ? got : 0), "ready\n");
    ASSERT_TRUE(WIFSIGNALED(status));
  }

  int kills_ = 0;

  void expectWholeBooking(const std::string& ficha) {
    auto keys = rows("SELECT PKEMP, VADEM FROM DESPES WHERE FICHA = ? AND DATAE = '2018-01-31'",
                     {std::stoll(ficha)});
    ASSERT_EQ(keys.size(), 1u);
    std::int64_t pkemp = keys[0][0].asInt();
    Currency e = keys[0][1].asCurrency();
    std::int64_t k = e.raw() / Currency::fromInt(100).raw();
    ASSERT_TRUE(k >= 1 && k <= 9) << k;
    Situation expected{e, Currency::fromInt(60 * k), Currency::fromInt(30 * k)};
    EXPECT_EQ(situation(ficha, monthEndDate(1)), expected);
    EXPECT_EQ(ownSums(ficha, monthEndDate(1)), expected);
    EXPECT_EQ(scalar("SELECT VAPAG FROM DESPES WHERE PKEMP = ?", {pkemp}).asCurrency(),
              expected.paid);
    auto order = scalar("SELECT ORDPG FROM SUBORD WHERE PKEMP = ?", {pkemp});
    EXPECT_EQ(scalar("SELECT VALOR FROM ORDPAG WHERE ORDPG = ?", {order}).asCurrency(),
              expected.paid);
    EXPECT_EQ(scalar("SELECT COMP FROM ORDPAG WHERE ORDPG = ?", {order}).asText(), "S");
    EXPECT_EQ(rows("SELECT VALOR FROM CHEQORD WHERE ORDPG = ?", {order}).size(), 1u);
    EXPECT_EQ(scalar("SELECT VALOR FROM CHEQORD WHERE ORDPG = ?", {order}).asCurrency(),
              expected.paid);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ORDPAG WHERE EMPRESA = 2"), 1);
  }
};

TEST_F(KilledBooking, LeavesNoHalfBookingAndTheLockInPlace) {
  std::string ficha = budgetAllocation();
  auto own = cityHallRows();
  session.reset();
  db_.reset();
  std::random_device seed;
  std::mt19937 random(seed());
  for (int round = 0; round < 6; ++round) {
    auto delay = std::chrono::microseconds(random() % 80000);
    SCOPED_TRACE("killed " + std::to_string(delay.count()) + " µs after the first booking");
    runAndKill(ficha, delay);
    reattach();
    expectWholeBooking(ficha);
    EXPECT_EQ(cityHallRows(), own);  // the locks of both companies included
    db_.reset();
  }
}

}  // namespace
}  // namespace incorpora::testing
