// Generator figures: the month-by-month summary of a scenario entity's year, as the generation
// run makes it (amendments, then months 1..12), and the export of the file set. Prints the time
// and the statements of each month and the peak memory. Usage: bench_generator [pequeno|grande]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "generator/amendments_fill.h"
#include "generator/file_set_export.h"
#include "generator/month_fill.h"
#include "generator/staging_tables.h"
#include "platform/db/connection.h"
#include "scenario/build.h"
#include "scenario/schema.h"
#include "timing.h"

namespace {

using namespace incorpora;
namespace fs = std::filesystem;
using bench::Clock;
using bench::secondsSince;

long peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

std::unique_ptr<db::Connection> entityDatabase(const scenario::Scenario& s, const fs::path& file,
                                               const std::string& library) {
  db::ConnectParams params;
  params.database = file.string();
  params.user = scenario::kDatabaseUser;
  auto conn = db::Connection::create(library, params);
  scenario::createYearlyObjects(*conn);
  scenario::writeBooks(s, s.entity, *conn);
  return conn;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  bool large = argc > 1 && std::string(argv[1]) == "grande";
  const char* library = std::getenv("INCORPORA_FBCLIENT");
  const std::string libraryName = library && *library ? library : "libfbclient.so.2";
  fs::path dir =
      fs::temp_directory_path() / ("incorpora-generator-bench-" + std::to_string(getpid()));
  fs::create_directories(dir / "arquivos");

  auto description = scenario::describeScenario(
      {1, large ? scenario::ScenarioSize::Large : scenario::ScenarioSize::Small});
  auto start = Clock::now();
  auto db = entityDatabase(description, dir / "VELU2018.FDB", libraryName);
  std::printf("entity: %zu allocations, %zu commitments (built in %.1f s)\n",
              description.entity.allocations.size(), description.entity.commitments.size(),
              secondsSince(start));

  generator::EntityFilter everyEntity;
  auto statements = db->statementsRun();
  start = Clock::now();
  generator::RecreateStagingTables(*db);
  generator::FillAmendments(*db, everyEntity);
  std::printf("%-28s %8.2f s %8llu statements\n", "staging tables, amendments", secondsSince(start),
              static_cast<unsigned long long>(db->statementsRun() - statements));

  generator::MonthFill fill(*db, everyEntity, description.options.year);
  double total = 0;
  for (int month = 1; month <= 12; ++month) {
    auto before = db->statementsRun();
    start = Clock::now();
    fill.fill(month);
    double seconds = secondsSince(start);
    total += seconds;
    auto rows = (*db->queryOne("SELECT COUNT(*) FROM INCORPA WHERE MES = ?", {month}))[0].asInt();
    std::printf("month %2d %19s %8.2f s %8llu statements %8lld rows\n", month, "", seconds,
                static_cast<unsigned long long>(db->statementsRun() - before),
                static_cast<long long>(rows));
  }
  std::printf("%-28s %8.2f s\n", "twelve months", total);

  start = Clock::now();
  generator::ExportFileSet(*db, everyEntity, 12, (dir / "arquivos").string() + "/", "1.0.0.0");
  std::printf("%-28s %8.2f s  (INCORPA.XML %.1f MB)\n", "export of the file set",
              secondsSince(start), fs::file_size(dir / "arquivos" / "INCORPA.XML") / 1048576.0);
  std::printf("%-28s %8ld MB\n", "peak memory", peakMegabytes());
  db.reset();
  fs::remove_all(dir);
  return 0;
}
