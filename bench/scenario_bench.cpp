// Scenario builder figures: how long the large scenario (thousands of allocations, hundreds of
// thousands of commitments) takes to describe and to write, and how big its databases are.
// Usage: bench_scenario [minimo|pequeno|grande] [prefeitura-grande|prefeitura-dez-vezes]
//   the entity's size (large by default), and the city hall with hundreds of thousands of
//   commitments of its own, or ten times as many
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/db/connection.h"
#include "scenario/build.h"
#include "timing.h"

namespace {

using namespace incorpora;
namespace fs = std::filesystem;
using bench::Clock;
using bench::secondsSince;

// Size in MiB; file_size throws if the file is missing.
double megabytes(const fs::path& file) { return fs::file_size(file) / (1024.0 * 1024.0); }

}  // namespace

int main(int argc, char** argv) {
  scenario::ScenarioOptions options;
  // The size stays Large unless an argument says otherwise, and cityHall keeps the ScenarioOptions
  // default when no city hall argument is given.
  options.size = scenario::ScenarioSize::Large;
  const std::map<std::string, scenario::ScenarioSize> entities = {
      {"minimo", scenario::ScenarioSize::Tiny},
      {"pequeno", scenario::ScenarioSize::Small},
      {"grande", scenario::ScenarioSize::Large}};
  const std::map<std::string, scenario::CityHallSize> cityHalls = {
      {"prefeitura-grande", scenario::CityHallSize::Large},
      {"prefeitura-dez-vezes", scenario::CityHallSize::TenTimesLarge}};
  // Arguments may come in any order, and a later one of the same kind wins; anything else prints
  // the usage and exits with 2.
  for (int i = 1; i < argc; ++i) {
    if (entities.contains(argv[i])) {
      options.size = entities.at(argv[i]);
    } else if (cityHalls.contains(argv[i])) {
      options.cityHall = cityHalls.at(argv[i]);
    } else {
      std::fprintf(stderr,
                   "uso: bench_scenario [minimo|pequeno|grande] "
                   "[prefeitura-grande|prefeitura-dez-vezes]\n");
      return 2;
    }
  }
  const char* library = std::getenv("INCORPORA_FBCLIENT");
  // Uses the Firebird client library named by INCORPORA_FBCLIENT when it is set and not empty, and
  // libfbclient.so.2 otherwise.
  const std::string libraryName = library && *library ? library : "libfbclient.so.2";
  // The process id keeps concurrent runs from sharing a folder.
  fs::path dir =
      fs::temp_directory_path() / ("incorpora-scenario-bench-" + std::to_string(getpid()));
  // The entity and city hall databases sit in folders of their own under the same file name, while
  // the chart database sits in the root.
  scenario::ScenarioFiles files{dir / "entidade" / "VELU2018.FDB",
                                dir / "prefeitura" / "VELU2018.FDB", dir / "TCE_PCASP.FDB"};

  // describeScenario only builds the scenario in memory, and it is timed apart from writing the
  // databases.
  auto start = Clock::now();
  auto description = scenario::describeScenario(options);
  double describeSeconds = secondsSince(start);

  start = Clock::now();
  // Returns the number of rows written, which the rate below uses.
  std::int64_t rows = scenario::buildScenario(description, files, libraryName);
  double buildSeconds = secondsSince(start);

  std::printf(
      "scenario: entity with %zu allocations, %zu commitments, %zu liquidations, %zu payments\n",
      description.entity.allocations.size(), description.entity.commitments.size(),
      description.entity.liquidations.size(), description.entity.payments.size());
  std::printf("%-40s %10.2f s\n", "describe", describeSeconds);
  std::printf("%-40s %10.2f s  (%lld rows, %.0f rows/s)\n", "create and fill the databases",
              buildSeconds, static_cast<long long>(rows), rows / buildSeconds);
  std::printf("city hall: %zu allocations of which %d with %d commitments each of its own\n",
              description.cityHall.allocations.size(), description.cityHall.bulk.allocations,
              description.cityHall.bulk.commitmentsPerAllocation);
  // Sizes are read from the files after the build has finished.
  std::printf("%-40s %10.1f MB\n", "entity database", megabytes(files.entity));
  std::printf("%-40s %10.1f MB\n", "city hall database", megabytes(files.cityHall));
  std::printf("%-40s %10.1f MB\n", "chart-of-accounts database", megabytes(files.chart));

  // What one full pass of the situation procedures costs on each database.
  const char* queries[][2] = {
      {"CALCULA_SITUACAO, whole year", "SELECT COUNT(*) FROM CALCULA_SITUACAO('31.12.2018')"},
      {"DESPESA_NIVEL, whole year",
       "SELECT COUNT(*) FROM DESPESA_NIVEL('01.01.2018', '31.12.2018')"},
  };
  // Each database gets its own connection, opened after the build.
  for (const auto& [owner, file] :
       {std::pair("entity", files.entity), std::pair("city hall", files.cityHall)}) {
    db::ConnectParams params;
    params.database = file.string();
    params.user = scenario::kDatabaseUser;
    db::Connection conn(libraryName, params);
    for (const auto& [name, sql] : queries) {
      start = Clock::now();
      // COUNT(*) makes the procedure produce all its rows; the count itself is discarded.
      conn.queryOne(sql);
      std::printf("%-40s %10.2f s\n", (std::string(name) + ", " + owner).c_str(),
                  secondsSince(start));
    }
  }
  // The folder is removed only when every step above has succeeded; an exception leaves it in
  // place.
  fs::remove_all(dir);
  return 0;
}
