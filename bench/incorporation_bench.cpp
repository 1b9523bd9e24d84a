// Incorporation at scale: month 12 of the large entity incorporated into a large city hall
// (hundreds of thousands of commitments of its own) and into one ten times larger, then
// verified and de-incorporated. Prints for each the rows of the month, the statements per row,
// how often CALCULA_SITUACAO ran, the time, the bound (the same number of bookings written with
// plain inserts, one commit each) and the ratio to it, and the peak memory; then the ratio of the
// two incorporation times.
//
// Usage: bench_incorporation FOLDER
//   FOLDER keeps the built installations, the file set and the configured city halls: a re-run
//   reuses them (building both takes several minutes). Each run starts from the city halls as
//   they were built.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "booking_bound.h"
#include "cli/options.h"
#include "interchange/file_set.h"
#include "platform/dataset/packet.h"
#include "platform/db/connection.h"
#include "platform/db/statement_counts.h"
#include "scenario/build.h"
#include "scenario/installation.h"
#include "timing.h"

namespace {

using namespace incorpora;
namespace fs = std::filesystem;
using bench::Clock;
using bench::secondsSince;

constexpr const char* kClientLibrary = "libfbclient.so.2";
constexpr int kMonth = 12;

struct CityHall {
  const char* name;
  scenario::CityHallSize size;
};
const CityHall kCityHalls[] = {{"grande", scenario::CityHallSize::Large},
                               {"dez-vezes", scenario::CityHallSize::TenTimesLarge}};

// Peak resident memory from here on: the kernel's high-water mark is reset to the current size.
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

long peakMegabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6)) / 1024;
  return 0;
}

// A command's transcript goes to a file, so that the figures stay readable.
int quietly(const fs::path& transcript, const std::function<int()>& command) {
  std::fflush(stdout);
  std::cout.flush();
  int saved = dup(STDOUT_FILENO);
  int file = open(transcript.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(file, STDOUT_FILENO);
  close(file);
  int status = command();
  std::fflush(stdout);
  std::cout.flush();
  dup2(saved, STDOUT_FILENO);
  close(saved);
  return status;
}

db::ConnectParams embedded(const fs::path& file) {
  db::ConnectParams params;
  params.database = file.string();
  params.user = scenario::kDatabaseUser;
  return params;
}

long long count(const fs::path& database, const std::string& sql) {
  db::Connection conn(kClientLibrary, embedded(database));
  return static_cast<long long>((*conn.queryOne(sql))[0].asInt());
}

fs::path yearlyDatabase(const fs::path& installation) {
  return installation / "ARQ2018" / "VELU2018.FDB";
}

// The city hall's database as built and configured: every measure starts from it (the
// installation's settings name its own folder, so the run happens in place).
fs::path pristine(const fs::path& database) { return database.string() + ".construida"; }

// The large city hall with the entity (FOLDER/grande), the entity's month 12 (FOLDER/arquivos)
// and the city hall ten times larger (FOLDER/dez-vezes), each configured for the entity, each
// built once.
void buildOnce(const fs::path& folder, const CityHall& cityHall, const fs::path& files) {
  fs::path dir = folder / cityHall.name;
  if (fs::exists(dir / "pronto")) return;
  auto start = Clock::now();
  scenario::ScenarioOptions options;
  options.size = scenario::ScenarioSize::Large;
  options.cityHall = cityHall.size;
  auto description = scenario::describeScenario(options);
  if (&cityHall == &kCityHalls[0])
    scenario::createDemoInstallation(dir, description, kClientLibrary);
  else
    scenario::createCityHallInstallation(dir, description, kClientLibrary);
  std::printf("%s: built in %.0f s\n", cityHall.name, secondsSince(start));
  if (!fs::exists(folder / "arquivos.pronto")) {
    fs::create_directories(files);
    start = Clock::now();
    int generated = quietly(folder / "gerar.txt", [&] {
      return cli::runGerar({(folder / kCityHalls[0].name / "entidade").string(), "sim", ""},
                           {"--mes", std::to_string(kMonth), "--destino", files.string() + "/",
                            "--relatorios", (folder / "relatorios").string()});
    });
    if (generated != 0) throw std::runtime_error("gerar falhou: veja " + folder.string());
    std::ofstream(folder / "arquivos.pronto");
    std::printf("month %d generated at the entity in %.0f s\n", kMonth, secondsSince(start));
  }
  int status = quietly(dir / "configurar.txt", [&] {
    return cli::runConfigurar({(dir / "prefeitura").string(), "sim", ""},
                              {"--pasta", files.string() + "/", "--fornecedor", "1"});
  });
  if (status != 0) throw std::runtime_error("configurar falhou: veja " + dir.string());
  fs::path database = yearlyDatabase(dir / "prefeitura");
  fs::copy_file(database, pristine(database), fs::copy_options::overwrite_existing);
  std::ofstream(dir / "pronto");
}

struct Measure {
  double seconds = 0;
  unsigned long long statements = 0;
  unsigned long long situations = 0;
  long peakMb = 0;
  int status = 0;
};

Measure measure(const fs::path& transcript, const std::function<int()>& command) {
  Measure m;
  auto statements = db::statement_counts::total();
  auto situations = db::statement_counts::containing("CALCULA_SITUACAO");
  resetPeakMemory();
  auto start = Clock::now();
  m.status = quietly(transcript, command);
  m.seconds = secondsSince(start);
  m.peakMb = peakMegabytes();
  m.statements = db::statement_counts::total() - statements;
  m.situations = db::statement_counts::containing("CALCULA_SITUACAO") - situations;
  return m;
}

void print(const char* what, const Measure& m, int rows) {
  std::printf(
      "  %-16s %8.2f s  exit %d  %8llu statements (%.1f per row)  CALCULA_SITUACAO %llu x"
      "  peak %ld MB\n",
      what, m.seconds, m.status, m.statements, static_cast<double>(m.statements) / rows,
      m.situations, m.peakMb);
}

// The month's rows of the file set the run books: budget and extra-budget rows.
int monthRows(const fs::path& files) {
  dataset::Dataset rows = dataset::loadPacket(files / interchange::kSummaryFile);
  rows.setFilter("MES=" + std::to_string(kMonth));
  rows.setFiltered(true);
  return rows.recordCount();
}

// The bound for rows bookings, on the city hall's copy (it writes rows of its own).
double boundSeconds(const fs::path& database, int rows) {
  db::Connection conn(kClientLibrary, embedded(database));
  // The run leaves the entity locked up to the month's end, where the bound writes.
  conn.execute("UPDATE TABEMPRESA SET TRAVA = NULL WHERE EMPRESA = 2");
  std::vector<std::int64_t> fichas;
  for (auto rs = conn.query("SELECT FICHA FROM DESDIS WHERE EMPRESA = 2 AND EXTRA = 'N'");
       rs.next();)
    fichas.push_back(rs[0].asInt());
  std::vector<std::int64_t> bookings;
  for (int i = 0; i < rows; ++i) bookings.push_back(fichas[i % fichas.size()]);
  return bench::boundRound(conn, bookings);
}

double run(const fs::path& folder, const CityHall& cityHall, const fs::path& files, int rows) {
  fs::path work = folder / cityHall.name / "prefeitura";
  fs::path database = yearlyDatabase(work);
  fs::copy_file(pristine(database), database, fs::copy_options::overwrite_existing);
  std::printf("%s city hall: %lld commitments, %lld allocations\n", cityHall.name,
              count(database, "SELECT COUNT(*) FROM DESPES"),
              count(database, "SELECT COUNT(*) FROM DESDIS"));
  cli::GlobalOptions home{work.string(), "sim", ""};
  cli::Args month{"--pasta", files.string() + "/", "--mes", std::to_string(kMonth)};
  cli::Args withReports = month;
  withReports.insert(withReports.end(), {"--relatorios", (work / "relatorios").string()});

  Measure incorporated =
      measure(work / "incorporar.txt", [&] { return cli::runIncorporar(home, withReports); });
  Measure verified =
      measure(work / "verificar.txt", [&] { return cli::runVerificar(home, month); });
  Measure undone =
      measure(work / "desincorporar.txt", [&] { return cli::runDesincorporar(home, month); });
  double bound = boundSeconds(database, rows);

  print("incorporate", incorporated, rows);
  std::printf("  %-16s %8.2f s  for %d bookings of 6 inserts and 1 commit; ratio %.1fx\n", "bound",
              bound, rows, incorporated.seconds / bound);
  print("verify", verified, rows);
  print("de-incorporate", undone, rows);
  std::printf("  transcripts in %s\n", work.c_str());
  return incorporated.seconds;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc != 2) {
    std::fprintf(stderr, "uso: bench_incorporation PASTA\n");
    return 2;
  }
  fs::path folder = fs::absolute(argv[1]);
  fs::path files = folder / "arquivos";
  for (const CityHall& cityHall : kCityHalls) buildOnce(folder, cityHall, files);
  int rows = monthRows(files);
  std::printf("month %d of the large entity: %d rows in %s\n", kMonth, rows,
              interchange::kSummaryFile);
  std::vector<double> seconds;
  for (const CityHall& cityHall : kCityHalls) seconds.push_back(run(folder, cityHall, files, rows));
  std::printf("incorporation time, ten times larger city hall / large: %.2f\n",
              seconds[1] / seconds[0]);
  return 0;
}
