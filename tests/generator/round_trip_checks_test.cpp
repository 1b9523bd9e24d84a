/*
 * For several seeded demo cities, generates the file set of every month for each entity
 * installation and runs the city hall's interchange checks on the result, expecting no faults.
 * Each Road parameter fixes a scenario size, a seed and the months to generate. The scenario is
 * described and installed into a scratch folder per seed and size. Each entity's yearly database
 * then feeds GenerateFileSet, and the output is read back with FileSet::readDirectory.
 * ExpectEntity fills the expectation from the city hall database before CheckFileSet compares the
 * set against it.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/version.h"
#include "generator/generate_file_set.h"
#include "interchange/file_set_checks.h"
#include "interchange/file_set_entity.h"
#include "interchange/file_set_reader.h"
#include "scenario/installation.h"
#include "scenario/scenario.h"
#include "support/test_database.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;
using scenario::ScenarioSize;

struct Road {
  ScenarioSize size;
  std::uint64_t seed;
  std::vector<int> months;
};

std::string nameOf(const Road& road) {
  // Only Tiny gives "minimo"; every other size, Small included, gives "pequeno".
  return std::string(road.size == ScenarioSize::Tiny ? "minimo" : "pequeno") + " semente " +
         std::to_string(road.seed);
}

class GeneratedSet : public ::testing::TestWithParam<Road> {};

// Every entity of a city generates its months; the city hall's checks, entity and control file
// included, find nothing to refuse in any of the sets.
TEST_P(GeneratedSet, PassesTheCityHallsChecksEveryMonth) {
  const Road& road = GetParam();
  scenario::ScenarioOptions options;
  options.size = road.size;
  options.seed = road.seed;
  options.entities = scenario::kMaxEntities;
  const scenario::Scenario city = scenario::describeScenario(options);
  // The seed and the numeric size both go into the name, so each parameter gets its own scratch
  // directory.
  const fs::path dir = scratchDir() / ("ida-e-volta-" + std::to_string(road.seed) + "-" +
                                       std::to_string(static_cast<int>(road.size)));
  scenario::DemoInstallation demo = scenario::createDemoInstallation(dir, city, clientLibrary());
  db::Connection cityHall(clientLibrary(), embedded(demo.cityHall.yearlyDatabase));

  // The main entity comes first, followed by the further ones, and all of them are checked alike.
  std::vector<scenario::Installation> entities{demo.entity};
  entities.insert(entities.end(), demo.furtherEntities.begin(), demo.furtherEntities.end());
  for (const scenario::Installation& entity : entities) {
    db::Connection books(clientLibrary(), embedded(entity.yearlyDatabase));
    for (int month : road.months) {
      SCOPED_TRACE(entity.folder.string() + ", mês " + std::to_string(month));
      // One folder per month keeps each month's files apart from the others.
      fs::path folder = entity.folder / ("arquivos-" + std::to_string(month));
      fs::create_directories(folder);
      ASSERT_NO_THROW(generator::GenerateFileSet(books, {}, options.year, month,
                                                 folder.string() + "/", ExeVersionText()));
      auto files = interchange::FileSet::readDirectory(folder);
      ASSERT_TRUE(files->controlText());
      interchange::FileSetExpectation expected{.fiscalYear = options.year, .month = month};
      // Month m expects journals for months 1 through m; for example, month 3 expects journals 1,
      // 2 and 3.
      for (int m = 1; m <= month; ++m) expected.journalMonths.push_back(m);
      interchange::ExpectEntity(cityHall, *files, expected);
      // ExpectEntity must have found the company and other units in the city hall database, so the
      // checks never run against a half-empty expectation.
      ASSERT_TRUE(expected.company);
      EXPECT_FALSE(expected.otherUnits.empty());
      std::string found;
      // Faults are joined into one string, so a failure prints all of them at once.
      for (const auto& fault : interchange::CheckFileSet(*files, expected))
        found += interchange::FaultText(fault) + "\n";
      EXPECT_EQ(found, "");
    }
  }
}

std::vector<int> everyMonth() { return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}; }

INSTANTIATE_TEST_SUITE_P(Cities, GeneratedSet,
                         ::testing::Values(Road{ScenarioSize::Tiny, 1, everyMonth()},
                                           Road{ScenarioSize::Tiny, 2, everyMonth()},
                                           Road{ScenarioSize::Tiny, 3, everyMonth()},
                                           Road{ScenarioSize::Small, 4, everyMonth()},
                                           Road{ScenarioSize::Small, 5, everyMonth()}),
                         [](const auto& info) {
                           std::string name = nameOf(info.param);
                           // Spaces become underscores because gtest parameter names take only
                           // letters, digits and underscores, e.g. "minimo_semente_1".
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace incorpora::testing
