/*
 * Supplies generated file sets and city hall databases to the tests. generatedFileSet runs the
 * generator once per month from a fresh entity database and keeps the folder. copyGeneratedFileSet
 * copies that folder elsewhere, and entityFileSet returns its path. The two city hall builders
 * share writeCityHall; only one of them adds the module's objects.
 */
#include "support/file_sets.h"

#include <map>

#include "common/version.h"
#include "generator/generate_file_set.h"
#include "scenario/build.h"
#include "scenario/schema.h"
#include "support/entity_database.h"
#include "support/test_database.h"

namespace incorpora::testing {

namespace fs = std::filesystem;

namespace {

// Generated once per month in this process.
fs::path generatedFileSet(int month) {
  // A later call for the same month returns the stored folder without generating again.
  static std::map<int, fs::path> made;
  auto it = made.find(month);
  if (it != made.end()) return it->second;
  fs::path folder = scratchDir() / ("arquivos-" + std::to_string(month));
  fs::create_directories(folder);
  auto db = freshEntityDatabase();
  generator::GenerateFileSet(*db, {}, tinyScenario().options.year, month, folder.string() + "/",
                             ExeVersionText());
  return made.emplace(month, folder).first->second;
}

void writeCityHall(db::Connection& conn) {
  scenario::Scenario s = tinyScenario();
  scenario::createYearlyObjects(conn);
  scenario::writeBooks(s, s.cityHall, conn);
}

}  // namespace

void copyGeneratedFileSet(int month, const fs::path& folder) {
  fs::create_directories(folder);
  // overwrite_existing lets a test copy into a folder that already holds an earlier set.
  fs::copy(generatedFileSet(month), folder,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::string entityFileSet(int month) { return generatedFileSet(month).string() + "/"; }

std::unique_ptr<db::Connection> freshCityHallDatabase() {
  return freshDatabase("city-hall", [](db::Connection& conn) {
    writeCityHall(conn);
    scenario::addModuleObjects(conn);
  });
}

std::unique_ptr<db::Connection> freshUntouchedCityHallDatabase() {
  // Without addModuleObjects, as the module finds the database before its first opening.
  return freshDatabase("city-hall-untouched", writeCityHall);
}

void configureEntity(db::Connection& cityHall, const std::string& codlo) {
  // The supplier and current account are fixed; only the unit code comes from the caller.
  cityHall.execute(
      "INSERT INTO CONFIG (CODLO, NOMECODLO, TIPO, EMPRESA, CODIF, CONTA, CONTAD) "
      "VALUES (?, 'CÂMARA MUNICIPAL', '2', 2, 1, '5001-7', 1)",
      {codlo});
}

}  // namespace incorpora::testing
