#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "common/version.h"
#include "generator/generate_file_set.h"
#include "incorporation/cli_fixture.h"
#include "support/entity_database.h"
#include "support/oracles.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;

std::string listed(const oracles::Differences& differences) {
  std::string out;
  for (const std::string& d : differences) out += "\n  " + d;
  return out;
}

using IncorporationYear = IncorporationCliTest;

// Each month of the year is generated at the entity, incorporated at the city hall and verified;
// every month's end holds the oracles, and after December the city hall's situation for the
// entity equals the entity's own, read from its database.
TEST_F(IncorporationYear, TwelveMonthsInOrderEndWithTheEntitysOwnSituation) {
  start(CityHall::Configured, 1);
  release();
  const int year = tinyScenario().options.year;
  const fs::path files = folder / "mes";
  const oracles::Entity entity{2, files, year};
  std::unique_ptr<db::Connection> entityBooks = freshEntityDatabase();
  for (int month = 1; month <= 12; ++month) {
    fs::create_directories(files);
    generator::GenerateFileSet(*entityBooks, {}, year, month, files.string() + "/",
                               ExeVersionText());
    const std::string pasta = "'" + files.string() + "/' --mes " + std::to_string(month);
    CliResult done = cli("--sim incorporar --pasta " + pasta);
    ASSERT_EQ(done.status, 0) << "month " << month << ":\n" << done.out;
    CliResult verified = cli("verificar --pasta " + pasta);
    EXPECT_EQ(verified.status, 0) << "month " << month << ":\n" << verified.out;
    oracles::Differences found = oracles::atMonthEnd(*openCityHall(), *entityBooks, entity, month);
    EXPECT_TRUE(found.empty()) << "month " << month << ":" << listed(found);
  }
  oracles::Differences found = oracles::entitySituation(*openCityHall(), *entityBooks, entity, 12);
  EXPECT_TRUE(found.empty()) << listed(found);
}

}  // namespace
}  // namespace incorpora::testing
