// The year road: months 1 to 12 of the large entity incorporated in order into a large city hall
// (hundreds of thousands of commitments of its own) and into one ten times larger, each month
// from the file set the entity generated for it; then month 12 verified and de-incorporated.
//
// Per month: the file's rows of the month (the expenditure and revenue rows of INCORPA, the
// carried-over groups of INCORPAE and the amendment lines of INCORPAD), the bookings (each
// booking call of the run, a commitment booked, an annulment, a revenue entry, an amendment, a
// carried-over operation, is one transaction: the bookings are the transactions the run
// committed, the few that are not booking calls included), the time, the statements per booking,
// how often CALCULA_SITUACAO ran, the peak memory of the run's own process, and the bound with
// its ratio.
//
// The bound: the month's run is counted, table by table, from the rows its own statements
// reported as inserted, updated or deleted (the engine's affected-row count of every INSERT,
// UPDATE, UPDATE OR INSERT and DELETE the run executed; rows written by triggers are left out,
// since the same triggers fire for the bound's rows). The same number of rows per table and kind
// is then written into a copy of the city hall as it stands after the month, with plain prepared
// statements spread evenly over the month's bookings and one commit per booking (month_bound.h);
// a set-based update is written as as many statements, each over a range of keys.
// Tables the bound cannot write are named beside the table.
//
// The lock lift: the run's statements that read or write the entity's lock dates, per booking,
// with the rows they wrote; and its time per booking, measured with the bound written again with
// each booking lifting and restoring the lock as the run does: that bound minus the plain one
// (the whole cost, the commit's write of the lock's page included, but within the noise of two
// bound runs), and, in brackets, the time inside the lift's own statements.
//
// The generation: `gerar` of months 1 and 12 at the entity, each against its bound (one pass over
// the year's movements, the set's summary rows written into tables of their shape and its packets
// written again, measured on the entity's database after the command).
//
// Every command of a road, the situation of the entities included, closes in one table per city
// hall: time, peak memory, bound and ratio where a bound is defined; then the ten-times city hall
// against the large one, command by command.
//
// Beside each transcript: TRANSCRIPT.numeros (the figures) and TRANSCRIPT.textos (the texts the
// command ran most often, with their executions).
//
// Usage: bench_incorporation FOLDER [gerar|incorporar]
//   gerar: the generation only; incorporar: the roads only.
//   FOLDER keeps the built installations, the twelve file sets and the configured city halls: a
//   re-run reuses them (building takes several minutes). Each road starts from the city hall as
//   it was built and configured.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_command.h"
#include "generation_bound.h"
#include "interchange/file_set.h"
#include "month_bound.h"
#include "platform/dataset/packet.h"
#include "platform/db/connection.h"
#include "scenario/build.h"
#include "scenario/installation.h"
#include "timing.h"

namespace {

using namespace incorpora;
namespace fs = std::filesystem;
using bench::Clock;
using bench::CommandFigures;
using bench::secondsSince;

constexpr const char* kClientLibrary = "libfbclient.so.2";
constexpr int kEntity = 2;
constexpr int kYear = 2018;

struct CityHall {
  const char* name;
  scenario::CityHallSize size;
};
const CityHall kCityHalls[] = {{"grande", scenario::CityHallSize::Large},
                               {"dez-vezes", scenario::CityHallSize::TenTimesLarge}};

std::string twoDigits(int month) {
  char text[4];
  std::snprintf(text, sizeof text, "%02d", month);
  return text;
}

fs::path monthFiles(const fs::path& folder, int month) {
  return folder / "meses" / twoDigits(month);
}

std::string asFolder(const fs::path& path) { return path.string() + "/"; }

fs::path cityHallHome(const fs::path& folder, const CityHall& cityHall) {
  return folder / cityHall.name / "prefeitura";
}

fs::path yearlyDatabase(const fs::path& home) { return home / "ARQ2018" / "VELU2018.FDB"; }

// The city hall's database as built and configured: every road starts from it (the
// installation's settings name its own folder, so the run happens in place).
fs::path pristine(const fs::path& database) { return database.string() + ".construida"; }

db::ConnectParams embedded(const fs::path& file) {
  db::ConnectParams params;
  params.database = file.string();
  params.user = scenario::kDatabaseUser;
  return params;
}

CommandFigures run(const std::string& name, const fs::path& home, std::vector<std::string> args,
                   const fs::path& transcript) {
  return bench::runInChild({name, home.string(), std::move(args), transcript});
}

void require(const CommandFigures& f, const std::string& what, const fs::path& transcript) {
  if (f.status != 0)
    throw std::runtime_error(what + " falhou (saída " + std::to_string(f.status) + "): veja " +
                             transcript.string());
}

scenario::Scenario describe(const CityHall& cityHall) {
  scenario::ScenarioOptions options;
  options.size = scenario::ScenarioSize::Large;
  options.cityHall = cityHall.size;
  return scenario::describeScenario(options);
}

// The large city hall comes with the entity (FOLDER/grande/entidade); the other is the city
// hall alone.
void buildOnce(const fs::path& folder, const CityHall& cityHall) {
  fs::path dir = folder / cityHall.name;
  if (fs::exists(dir / "construida")) return;
  auto start = Clock::now();
  if (&cityHall == &kCityHalls[0])
    scenario::createDemoInstallation(dir, describe(cityHall), kClientLibrary);
  else
    scenario::createCityHallInstallation(dir, describe(cityHall), kClientLibrary);
  std::ofstream(dir / "construida");
  std::printf("%s: built in %.0f s\n", cityHall.name, secondsSince(start));
}

void generateOnce(const fs::path& folder) {
  fs::path entity = folder / kCityHalls[0].name / "entidade";
  for (int month = 1; month <= 12; ++month) {
    fs::path files = monthFiles(folder, month);
    if (fs::exists(files / "pronto")) continue;
    fs::create_directories(files);
    fs::path transcript = folder / "meses" / ("gerar-" + twoDigits(month) + ".txt");
    CommandFigures f = run("gerar", entity,
                           {"--mes", std::to_string(month), "--destino", asFolder(files),
                            "--relatorios", (folder / "relatorios").string()},
                           transcript);
    require(f, "gerar", transcript);
    std::ofstream(files / "pronto");
    std::printf("month %d generated at the entity in %.0f s\n", month, f.seconds);
  }
}

struct Generation {
  int month = 0;
  CommandFigures run;
  bench::GenerationBound bound;
};

// `gerar` of the month into a folder of its own, then its bound on the entity's database.
Generation measureGeneration(const fs::path& folder, int month) {
  fs::path entity = folder / kCityHalls[0].name / "entidade";
  fs::path files = folder / "medida" / twoDigits(month);
  fs::remove_all(files);
  fs::create_directories(files);
  fs::path transcript = folder / "medida" / ("gerar-" + twoDigits(month) + ".txt");
  Generation g{month,
               run("gerar", entity,
                   {"--mes", std::to_string(month), "--destino", asFolder(files), "--relatorios",
                    (folder / "medida" / "relatorios").string()},
                   transcript),
               {}};
  require(g.run, "gerar", transcript);
  db::Connection conn(kClientLibrary, embedded(yearlyDatabase(entity)));
  g.bound = bench::generationBound(conn, kYear, files);
  return g;
}

void printGeneration(const Generation& g) {
  std::printf(
      "gerar month %2d: %6.1f s  peak %4ld MB  bound %5.1f s (pass %.1f, rows %.1f, packets "
      "%.1f)  ratio %.2fx  exit %d\n",
      g.month, g.run.seconds, g.run.peakMb, g.bound.seconds(), g.bound.pass, g.bound.rows,
      g.bound.packets, g.run.seconds / g.bound.seconds(), g.run.status);
}

void configureOnce(const fs::path& folder, const CityHall& cityHall) {
  fs::path dir = folder / cityHall.name;
  if (fs::exists(dir / "pronto")) return;
  fs::path transcript = dir / "configurar.txt";
  require(run("configurar", cityHallHome(folder, cityHall),
              {"--pasta", asFolder(monthFiles(folder, 12)), "--fornecedor", "1"}, transcript),
          "configurar", transcript);
  fs::path database = yearlyDatabase(cityHallHome(folder, cityHall));
  fs::copy_file(database, pristine(database), fs::copy_options::overwrite_existing);
  std::ofstream(dir / "pronto");
}

int rowsOfMonth(const fs::path& file, const std::string& column, int month) {
  dataset::Dataset rows = dataset::loadPacket(file);
  rows.setFilter(column + "=" + std::to_string(month));
  rows.setFiltered(true);
  return rows.recordCount();
}

int fileRowsOf(const fs::path& files, int month) {
  return rowsOfMonth(files / interchange::kSummaryFile, "MES", month) +
         rowsOfMonth(files / interchange::kCarriedOverFile, "MES_LANC", month) +
         rowsOfMonth(files / interchange::kAmendmentsFile, "MES", month);
}

double loadAverage() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

struct Month {
  int month = 0;
  int fileRows = 0;
  int bookings = 0;
  double load = 0;
  CommandFigures run;
  bench::MonthBound bound;
  bench::MonthBound lifted;
};

// The bound and the lift, written into a copy of the city hall after the month.
void measureBound(const fs::path& database, Month& m) {
  fs::path copy = database.string() + ".limite";
  fs::copy_file(database, copy, fs::copy_options::overwrite_existing);
  {
    db::Connection conn(kClientLibrary, embedded(copy));
    text::Date day{kYear, m.month, text::Date::daysInMonth(kYear, m.month)};
    // Other entities' locks would refuse the rewrites of their rows.
    conn.execute("UPDATE TABEMPRESA SET TRAVA = NULL, TRAVADIARIO = NULL WHERE EMPRESA <> ?",
                 {kEntity});
    auto lock = (*conn.queryOne("SELECT TRAVA FROM TABEMPRESA WHERE EMPRESA = ?", {kEntity}))[0];
    // The journal's lock stays lifted: the run lifts it once for the month, not per booking.
    conn.execute("UPDATE TABEMPRESA SET TRAVA = NULL, TRAVADIARIO = NULL WHERE EMPRESA = ?",
                 {kEntity});
    m.bound = bench::monthBound(conn, m.run.writes, m.bookings, day, kEntity, false);
    conn.execute("UPDATE TABEMPRESA SET TRAVA = ? WHERE EMPRESA = ?", {lock, kEntity});
    m.lifted = bench::monthBound(conn, m.run.writes, m.bookings, day, kEntity, true);
  }
  fs::remove(copy);
}

double perBooking(double value, const Month& m) { return value / m.bookings; }

void printHeading() {
  std::printf(
      "month file rows bookings     time  stmt/bk     bound  ratio  CALC_SIT  peak MB | lift "
      "stmt/bk"
      "  lift rows  lift ms/bk (stmts) | load  exit\n");
}

void printMonth(const Month& m) {
  const CommandFigures& f = m.run;
  std::printf(
      "%5d %9d %8d %7.1f s %8.1f %7.1f s %5.1fx %9llu %8ld | %12.2f %10llu %10.3f (%5.3f) | %4.1f  "
      "%4d\n",
      m.month, m.fileRows, m.bookings, f.seconds, perBooking(f.statements, m), m.bound.seconds,
      f.seconds / m.bound.seconds, static_cast<unsigned long long>(f.situations), f.peakMb,
      perBooking(f.lockStatements, m), static_cast<unsigned long long>(f.lockRows),
      1000 * perBooking(m.lifted.seconds - m.bound.seconds, m),
      1000 * perBooking(m.lifted.liftSeconds, m), m.load, f.status);
}

void printWrites(const Month& m) {
  std::printf("        rows written:");
  for (const auto& [table, w] : m.run.writes) {
    std::printf(" %s +%lld ~%lld -%lld", table.c_str(), static_cast<long long>(w.inserted),
                static_cast<long long>(w.updated), static_cast<long long>(w.deleted));
    if (w.bulkStatements > 0)
      std::printf(" ~%lld in %lld set-based", static_cast<long long>(w.bulkUpdated),
                  static_cast<long long>(w.bulkStatements));
    std::printf(";");
  }
  std::printf(" bound %lld rows; the bound leaves out:", m.bound.rows);
  for (const std::string& left : m.bound.leftOut) std::printf(" %s;", left.c_str());
  std::printf("\n");
}

struct Road {
  std::vector<Month> months;
  CommandFigures verified;
  CommandFigures undone;
  CommandFigures situation;
};

void printCommand(const char* what, const CommandFigures& f) {
  std::printf("  %-14s %7.1f s  %8llu statements  CALCULA_SITUACAO %llu x  peak %ld MB  exit %d\n",
              what, f.seconds, static_cast<unsigned long long>(f.statements),
              static_cast<unsigned long long>(f.situations), f.peakMb, f.status);
}

Road travel(const fs::path& folder, const CityHall& cityHall) {
  fs::path home = cityHallHome(folder, cityHall);
  fs::path database = yearlyDatabase(home);
  fs::copy_file(pristine(database), database, fs::copy_options::overwrite_existing);
  fs::path transcripts = folder / cityHall.name / "transcricoes";
  fs::create_directories(transcripts);
  std::printf("\n%s city hall\n", cityHall.name);
  printHeading();
  Road road;
  for (int month = 1; month <= 12; ++month) {
    Month m;
    m.month = month;
    fs::path files = monthFiles(folder, month);
    m.fileRows = fileRowsOf(files, month);
    m.load = loadAverage();
    m.run = run("incorporar", home,
                {"--pasta", asFolder(files), "--mes", std::to_string(month), "--relatorios",
                 (transcripts / ("relatorios-" + twoDigits(month))).string()},
                transcripts / ("incorporar-" + twoDigits(month) + ".txt"));
    m.bookings = static_cast<int>(m.run.bookings);
    measureBound(database, m);
    printMonth(m);
    printWrites(m);
    road.months.push_back(m);
  }
  std::vector<std::string> december = {"--pasta", asFolder(monthFiles(folder, 12)), "--mes", "12"};
  road.verified = run("verificar", home, december, transcripts / "verificar-12.txt");
  road.situation = run("situacao", home,
                       {"--pasta", std::to_string(kEntity) + "=" + asFolder(monthFiles(folder, 12)),
                        "--relatorios", (transcripts / "relatorios-situacao").string()},
                       transcripts / "situacao.txt");
  road.undone = run("desincorporar", home, december, transcripts / "desincorporar-12.txt");
  printCommand("verify 12", road.verified);
  printCommand("situation", road.situation);
  printCommand("de-incorporate", road.undone);
  std::printf("  transcripts in %s\n", transcripts.c_str());
  return road;
}

// One line per command as a person runs it.
void printCommands(const char* cityHall, const Road& road) {
  std::printf("\ncommands at the %s city hall:\n", cityHall);
  std::printf("  %-16s %8s %8s %8s %7s\n", "command", "time", "peak MB", "bound", "ratio");
  for (const Month& m : road.months)
    std::printf("  incorporar %-5d %7.1fs %8ld %7.1fs %6.1fx\n", m.month, m.run.seconds,
                m.run.peakMb, m.bound.seconds, m.run.seconds / m.bound.seconds);
  const std::pair<const char*, const CommandFigures*> others[] = {
      {"verificar 12", &road.verified},
      {"situacao", &road.situation},
      {"desincorporar 12", &road.undone}};
  for (const auto& [name, f] : others)
    std::printf("  %-16s %7.1fs %8ld %8s %7s\n", name, f->seconds, f->peakMb, "-", "-");
  double first = road.months.front().run.seconds, last = road.months.back().run.seconds;
  std::printf("  month 12 / month 1: %.2f (target 1.3)\n", last / first);
}

void printComparison(const Road& large, const Road& tenTimes) {
  std::printf("\nten times larger city hall / large, month by month (target 1.3):\n");
  double largeTotal = 0, tenTimesTotal = 0;
  for (std::size_t i = 0; i < large.months.size(); ++i) {
    double a = large.months[i].run.seconds, b = tenTimes.months[i].run.seconds;
    largeTotal += a;
    tenTimesTotal += b;
    std::printf("  month %2d: %6.1f s / %6.1f s = %.2f\n", large.months[i].month, b, a, b / a);
  }
  std::printf("  year:     %6.0f s / %6.0f s = %.2f\n", tenTimesTotal, largeTotal,
              tenTimesTotal / largeTotal);
  const std::pair<const char*, CommandFigures Road::*> commands[] = {
      {"verify 12", &Road::verified},
      {"situation", &Road::situation},
      {"de-incorporate 12", &Road::undone}};
  for (const auto& [name, member] : commands)
    std::printf("  %s: %.1f s / %.1f s = %.2f\n", name, (tenTimes.*member).seconds,
                (large.*member).seconds, (tenTimes.*member).seconds / (large.*member).seconds);
}

}  // namespace

int main(int argc, char** argv) {
  if (auto status = bench::childMain(argc, argv)) return *status;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::string only = argc == 3 ? argv[2] : "";
  if (argc < 2 || argc > 3 || (argc == 3 && only != "gerar" && only != "incorporar")) {
    std::fprintf(stderr, "uso: bench_incorporation PASTA [gerar|incorporar]\n");
    return 2;
  }
  try {
    fs::path folder = fs::absolute(argv[1]);
    buildOnce(folder, kCityHalls[0]);
    generateOnce(folder);
    if (only != "incorporar")
      for (int month : {1, 12}) printGeneration(measureGeneration(folder, month));
    if (only == "gerar") return 0;
    buildOnce(folder, kCityHalls[1]);
    for (const CityHall& cityHall : kCityHalls) configureOnce(folder, cityHall);
    Road large = travel(folder, kCityHalls[0]);
    Road tenTimes = travel(folder, kCityHalls[1]);
    printCommands(kCityHalls[0].name, large);
    printCommands(kCityHalls[1].name, tenTimes);
    printComparison(large, tenTimes);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "erro: %s\n", e.what());
    return 1;
  }
  return 0;
}
