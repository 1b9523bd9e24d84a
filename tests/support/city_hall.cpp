/*
 * Builds the tiny scenario's city hall database and writes the entity's file set for a month with
 * the generator. The file set is cached per month for the process, so later calls return the
 * folder already written.
 */
#include "support/city_hall.h"

#include <map>

#include "common/version.h"
#include "generator/generate_file_set.h"
#include "scenario/build.h"
#include "scenario/schema.h"
#include "support/entity_database.h"
#include "support/test_database.h"

namespace incorpora::testing {

std::unique_ptr<db::Connection> freshCityHallDatabase() {
  return freshDatabase("city-hall", [](db::Connection& conn) {
    scenario::Scenario s = tinyScenario();
    scenario::createYearlyObjects(conn);
    scenario::writeBooks(s, s.cityHall, conn);
  });
}

std::string entityFileSet(int month) {
  // Keyed by month, so each folder is written at most once per process.
  static std::map<int, std::string> written;
  if (auto it = written.find(month); it != written.end()) return it->second;
  std::filesystem::path folder = scratchDir() / ("file-set-" + std::to_string(month));
  std::filesystem::create_directories(folder);
  std::string text = folder.string() + "/";
  auto entity = freshEntityDatabase();
  generator::GenerateFileSet(*entity, {}, tinyScenario().options.year, month, text,
                             ExeVersionText(""));
  // The cached path carries the trailing "/" that callers append file names to.
  return written[month] = text;
}

}  // namespace incorpora::testing
