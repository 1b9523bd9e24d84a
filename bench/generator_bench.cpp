// Generator figures: the month-by-month summary of a scenario entity's year, as the generation
// run makes it (amendments, then months 1..12), and the export of the file set. Prints the time
// and the statements of each month, the bound for the twelve months (one pass over the year's
// movements grouped by month, and the writing of the same staging rows) with the ratio to it,
// and the peak memory.
//
// Usage: bench_generator [pequeno|grande] [--base FILE] [--arquivos DIR]
//   --base FILE     the entity database: built there when missing, otherwise reused as it is
//                   (the large one takes about a minute to build)
//   --arquivos DIR  keeps the file set there, e.g. to compare two builds with cmp
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "generation_bound.h"
#include "generator/amendments_fill.h"
#include "generator/file_set_export.h"
#include "generator/month_fill.h"
#include "generator/staging_tables.h"
#include "interchange/staging_tables.h"
#include "platform/db/connection.h"
#include "platform/db/transaction.h"
#include "scenario/build.h"
#include "scenario/schema.h"
#include "timing.h"

namespace {

using namespace incorpora;
namespace fs = std::filesystem;
using bench::Clock;
using bench::secondsSince;

struct Options {
  bool large = false;
  fs::path base;
  fs::path files;
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "grande") {
      o.large = true;
    } else if (arg == "--base" && i + 1 < argc) {
      o.base = argv[++i];
    } else if (arg == "--arquivos" && i + 1 < argc) {
      o.files = argv[++i];
    } else if (arg != "pequeno") {
      std::fprintf(stderr,
                   "uso: bench_generator [pequeno|grande] [--base ARQUIVO] "
                   "[--arquivos PASTA]\n");
      std::exit(2);
    }
  }
  return o;
}

long peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

db::ConnectParams embedded(const fs::path& file) {
  db::ConnectParams params;
  params.database = file.string();
  params.user = scenario::kDatabaseUser;
  return params;
}

void buildEntity(bool large, const fs::path& file, const std::string& library) {
  auto start = Clock::now();
  auto description = scenario::describeScenario(
      {1, large ? scenario::ScenarioSize::Large : scenario::ScenarioSize::Small});
  auto conn = db::Connection::create(library, embedded(file));
  scenario::createYearlyObjects(*conn);
  scenario::writeBooks(description, description.entity, *conn);
  std::printf("entity built in %.1f s: %s\n", secondsSince(start), file.c_str());
}

long long count(db::Connection& db, const std::string& sql) {
  return static_cast<long long>((*db.queryOne(sql))[0].asInt());
}

// Writes the staging rows the twelve months wrote, again, into tables of the same shape.
double writeAgain(db::Connection& db) {
  for (const auto& table : interchange::kStagingTables) {
    std::string name(table.name);
    if (name != "INCORPA" && name != "INCORPAE") continue;
    std::string create(table.create);
    create.replace(create.find(name), name.size(), "BENCH_" + name);
    db.execute(create);
  }
  double seconds = 0;
  for (const char* name : {"INCORPA", "INCORPAE"}) {
    std::vector<db::Row> rows;
    for (auto rs = db.query(std::string("SELECT * FROM ") + name); rs.next();)
      rows.push_back(rs.row());
    std::string marks;
    for (std::size_t i = 0; i < rows.front().size(); ++i) marks += i ? ",?" : "?";
    std::string sql = std::string("INSERT INTO BENCH_") + name + " VALUES (" + marks + ")";
    auto start = Clock::now();
    db::Transaction tx(db);
    for (const db::Row& row : rows) db.execute(sql, row.values());
    tx.commit();
    seconds += secondsSince(start);
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Options options = parse(argc, argv);
  const char* library = std::getenv("INCORPORA_FBCLIENT");
  const std::string libraryName = library && *library ? library : "libfbclient.so.2";
  fs::path dir =
      fs::temp_directory_path() / ("incorpora-generator-bench-" + std::to_string(getpid()));
  fs::path files = options.files.empty() ? dir / "arquivos" : options.files;
  fs::create_directories(dir);
  fs::create_directories(files);
  fs::path base = options.base.empty() ? dir / "base.fdb" : options.base;
  if (!fs::exists(base)) buildEntity(options.large, base, libraryName);
  fs::copy_file(base, dir / "VELU2018.FDB");
  auto db = std::make_unique<db::Connection>(libraryName, embedded(dir / "VELU2018.FDB"));
  const int year = static_cast<int>(count(*db, "SELECT MEXER FROM CADCLI"));
  std::printf("entity: %lld allocations, %lld commitments\n",
              count(*db, "SELECT COUNT(*) FROM DESDIS"), count(*db, "SELECT COUNT(*) FROM DESPES"));

  generator::EntityFilter everyEntity;
  auto statements = db->statementsRun();
  auto start = Clock::now();
  generator::RecreateStagingTables(*db);
  generator::FillAmendments(*db, everyEntity);
  std::printf("%-28s %8.2f s %8llu statements\n", "staging tables, amendments", secondsSince(start),
              static_cast<unsigned long long>(db->statementsRun() - statements));

  generator::MonthFill fill(*db, everyEntity, year, 12);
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
  generator::ExportFileSet(*db, everyEntity, year, 12, files.string() + "/", "1.0.0.0");
  std::printf("%-28s %8.2f s  (INCORPA.XML %.1f MB)\n", "export of the file set",
              secondsSince(start), fs::file_size(files / "INCORPA.XML") / 1048576.0);

  double pass = bench::onePassOverTheYear(*db, year);
  double writing = writeAgain(*db);
  std::printf("%-28s %8.2f s\n", "one pass over the year", pass);
  std::printf("%-28s %8.2f s\n", "writing the staging rows", writing);
  std::printf("%-28s %8.2f   (twelve months / (one pass + writing))\n", "ratio to the bound",
              total / (pass + writing));
  std::printf("%-28s %8ld MB\n", "peak memory", peakMegabytes());
  db.reset();
  fs::remove_all(dir);
  return 0;
}
