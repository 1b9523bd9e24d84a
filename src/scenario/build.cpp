/*
 * Builds the scenario's databases from in-memory books. Each yearly database has its file removed
 * and is opened through db::Connection::create. It then gets its objects from createYearlyObjects
 * and is filled by writeBooks, which writes registers, then movements, through one BatchWriter and
 * afterwards moves the generators past the written keys. buildScenario builds the chart database
 * and the city hall's before the entity's and sums their row counts. The chart database receives
 * only its objects and adds nothing to the count.
 */
#include "scenario/build.h"

#include <algorithm>

#include "platform/db/connection.h"
#include "scenario/books_writer.h"
#include "scenario/schema.h"

namespace incorpora::scenario {
namespace {

// Generators continue after the keys the scenario wrote itself.
void restartGenerators(db::Connection& conn) {
  // Each row names a sequence, the key column it feeds and the table holding that column.
  const char* generators[][3] = {{"GEN_DESPES", "PKEMP", "DESPES"},
                                 {"GEN_ORDPAG", "ORDPG", "ORDPAG"},
                                 {"GEN_CHEQORD", "CHEQORD", "CHEQORD"},
                                 {"GEN_DESALD", "NLANC", "DESALD"}};
  for (const auto& g : generators) {
    // COALESCE turns an empty table into 0, so GEN_DESPES, for one, restarts with 0 when DESPES
    // has no rows.
    auto row = conn.queryOne(std::string("SELECT COALESCE(MAX(") + g[1] + "), 0) FROM " + g[2]);
    conn.execute(std::string("ALTER SEQUENCE ") + g[0] + " RESTART WITH " +
                 std::to_string((*row)[0].asInt()));
  }
}

std::unique_ptr<db::Connection> createDatabase(const std::filesystem::path& file,
                                               const std::string& clientLibrary) {
  std::filesystem::create_directories(file.parent_path());
  // Runs before connecting so that an existing file is replaced; an absent file is not an error.
  std::filesystem::remove(file);
  db::ConnectParams params;
  params.database = file.string();
  params.user = kDatabaseUser;
  return db::Connection::create(clientLibrary, params);
}

}  // namespace

std::int64_t buildYearlyDatabase(const Scenario& scenario, const Books& books,
                                 const std::filesystem::path& yearly,
                                 const std::string& clientLibrary) {
  auto conn = createDatabase(yearly, clientLibrary);
  createYearlyObjects(*conn);
  return writeBooks(scenario, books, *conn);
}

std::int64_t writeBooks(const Scenario& scenario, const Books& books, db::Connection& conn) {
  BatchWriter out(conn);
  writeRegisters(scenario, books, out);
  writeMovements(scenario, books, out);
  out.finish();
  // Runs after finish, so the batch is closed before the maxima are read.
  restartGenerators(conn);
  return out.rows();
}

std::int64_t buildScenario(const Scenario& scenario, const ScenarioFiles& files,
                           const std::string& clientLibrary) {
  std::int64_t rows = buildCityHall(scenario, files.cityHall, files.chart, clientLibrary);
  return rows + buildYearlyDatabase(scenario, scenario.entity, files.entity, clientLibrary);
}

std::int64_t buildCityHall(const Scenario& scenario, const std::filesystem::path& cityHall,
                           const std::filesystem::path& chart, const std::string& clientLibrary) {
  createChartObjects(*createDatabase(chart, clientLibrary));
  return buildYearlyDatabase(scenario, scenario.cityHall, cityHall, clientLibrary);
}

}  // namespace incorpora::scenario
