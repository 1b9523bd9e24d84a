#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/oracles.h"
#include "support/test_database.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;

// An installation incorporated month by month outside the suite (the large scenario, which no
// test builds) checked against every oracle at every month's end. INCORPORA_CHECK_HOME holds
// entidade/ and prefeitura/, INCORPORA_CHECK_FILES the file set of INCORPORA_CHECK_MONTH, the
// last month incorporated. Skipped when they are not set.
TEST(IncorporatedInstallation, HoldsEveryOracleAtEveryMonthsEnd) {
  const char* home = std::getenv("INCORPORA_CHECK_HOME");
  const char* files = std::getenv("INCORPORA_CHECK_FILES");
  const char* last = std::getenv("INCORPORA_CHECK_MONTH");
  if (!home || !files || !last) GTEST_SKIP() << "no installation named";
  auto open = [home](const char* side) {
    return db::Connection(clientLibrary(),
                          embedded(fs::path(home) / side / "ARQ2018" / "VELU2018.FDB"));
  };
  db::Connection cityHall = open("prefeitura");
  db::Connection entityBooks = open("entidade");
  const oracles::Entity entity{2, files, 2018};
  for (int month = 1; month <= std::stoi(last); ++month) {
    oracles::Differences found = oracles::atMonthEnd(cityHall, entityBooks, entity, month);
    EXPECT_TRUE(found.empty()) << "month " << month << ":" << oracles::listed(found);
  }
}

}  // namespace
}  // namespace incorpora::testing
