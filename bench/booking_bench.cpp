// Incorporation bookings: every budget allocation of the scenario's entity booked at the city
// hall month by month (from February each month first annuls the previous month's commitment),
// then the last month booked again. Prints bookings per second and statements per booking, and
// the bound: the same rows inserted with one commit per booking, measured month by month beside
// the bookings.
// Usage: bench_booking [pequeno|grande]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/tdm.h"
#include "booking_bound.h"
#include "incorporation/budget/annulment.h"
#include "incorporation/budget/commitment_booking.h"
#include "incorporation/writing/booking_context.h"
#include "incorporation/writing/incorporation_datasets.h"
#include "platform/db/transaction.h"
#include "platform/ui/scripted_ui.h"
#include "scenario/installation.h"
#include "scenario/schema.h"
#include "timing.h"

namespace {

using namespace incorpora;
namespace fs = std::filesystem;
using bench::Clock;
using bench::secondsSince;
using text::Currency;

// Last day of the given month of 2018 as dd/mm/yyyy: month 2 gives "28/02/2018", month 12 gives
// "31/12/2018". The ten characters and the terminator fit the 16-byte buffer.
std::string monthEnd(int month) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/2018", text::Date::daysInMonth(2018, month),
                month);
  return buffer;
}

// Totals for one kind of measured call. bookings counts the calls, seconds sums their wall time,
// and statements sums the growth of the connection's statement counter across them.
struct Pass {
  const char* name;
  long bookings = 0;
  double seconds = 0;
  unsigned long long statements = 0;
};

// The last column is the pass's seconds per booking over the bound's seconds per booking: 0.004 s
// against a bound of 0.001 s prints 4.0x.
void print(const Pass& p, double boundSeconds) {
  std::printf("%-22s %6ld bookings %8.2f s %9.0f /s %7.1f statements/booking  %5.1fx bound\n",
              p.name, p.bookings, p.seconds, p.bookings / p.seconds,
              static_cast<double>(p.statements) / p.bookings,
              p.seconds / p.bookings / boundSeconds);
}

}  // namespace

int main(int argc, char** argv) {
  // Line buffering makes each progress line appear as soon as it is printed, also when output goes
  // to a file or a pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  bool large = argc > 1 && std::string(argv[1]) == "grande";
  const char* library = std::getenv("INCORPORA_FBCLIENT");
  // An empty INCORPORA_FBCLIENT counts as unset.
  const std::string libraryName = library && *library ? library : "libfbclient.so.2";
  fs::path dir =
      fs::temp_directory_path() / ("incorpora-booking-bench-" + std::to_string(getpid()));
  auto description = scenario::describeScenario(
      {1, large ? scenario::ScenarioSize::Large : scenario::ScenarioSize::Small});
  auto start = Clock::now();
  auto demo = scenario::createDemoInstallation(dir, description, libraryName);
  std::printf("city hall built in %.1f s\n", secondsSince(start));

  ui::ScriptedUi ui;
  ui.setStandingAnswer(ui::Answer::Yes);
  {
    app::Application application(ui, app::Installation{demo.cityHall.folder, "incorpora"});
    app::TDM dm(application);
    dm.DataModuleCreate();
    db::Connection& conn = dm.Conexao.db();
    // Module objects are added only when DESPES still lacks INCORPORADO; the lookups of previous
    // commitments below filter on that column.
    if (!conn.queryOne("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'DESPES' AND "
                       "RDB$FIELD_NAME = 'INCORPORADO'"))
      scenario::addModuleObjects(conn);
    incorporation::IncorporationDatasets datasets(dm);
    incorporation::BookingContext ctx{dm, ui, datasets, incorporation::EntityCode{2},
                                      "INCORPORAÇÃO/CAMARA"};
    // Entity 2's non-extra allocations above 1000, in ascending order; each one is booked once a
    // month.
    std::vector<std::int64_t> fichas;
    for (auto rs = conn.query("SELECT FICHA FROM DESDIS WHERE EMPRESA = 2 AND EXTRA = 'N' AND "
                              "FICHA > 1000 ORDER BY FICHA");
         rs.next();)
      fichas.push_back(rs[0].asInt());

    double boundSeconds = 0;
    long boundBookings = 0;
    Pass booked{"commitment bookings"}, annulled{"annulments"}, rerun{"re-run of month 12"};
    // Only the work itself is timed and counted, so the lookup of the previous commitment stays
    // out of the annulment figures.
    auto measure = [&](Pass& pass, auto&& work) {
      auto statements = conn.statementsRun();
      auto t = Clock::now();
      work();
      pass.seconds += secondsSince(t);
      pass.statements += conn.statementsRun() - statements;
      ++pass.bookings;
    };
    // Amounts grow with the month: month 3 books 300, 180 and 90, dated 31/03/2018.
    auto bookMonth = [&](std::int64_t ficha, int month) {
      Currency k = Currency::fromInt(month);
      incorporation::GERAEMPENHOBAIXA(ctx, "OR", std::to_string(ficha), "5001-7", k * 100, k * 60,
                                      k * 30, monthEnd(month), 1, 1, "3.3.90.39.99");
    };
    for (int month = 1; month <= 12; ++month) {
      for (std::int64_t ficha : fichas) {
        if (month > 1) {
          // The previous month's commitment, dated that month's last day and still marked 'P'. The
          // annulment reads its PKEMP, so the previous month's booking must have left that row.
          auto previous = conn.queryOne(
              "SELECT PKEMP FROM DESPES WHERE FICHA = ? AND DATAE = ? AND INCORPORADO = 'P'",
              {ficha, text::Date{2018, month - 1, text::Date::daysInMonth(2018, month - 1)}});
          // Annuls with the previous month's amounts, dated at the current month's end: in March
          // that is 200, 120 and 60 on 31/03/2018.
          Currency k = Currency::fromInt(month - 1);
          measure(annulled, [&] {
            incorporation::GERAANULACAO(ctx, std::to_string(ficha), "5001-7",
                                        (*previous)[0].asInt(), k * 100, k * 60, k * 30,
                                        monthEnd(month), 1, 1);
          });
        }
        measure(booked, [&] { bookMonth(ficha, month); });
      }
      // Measured beside the bookings, so that both see the same load of the machine.
      boundSeconds += bench::boundRound(conn, fichas);
      // The bound adds one booking per allocation each month, twelve rounds in all.
      boundBookings += static_cast<long>(fichas.size());
    }
    // Month 12 is booked again over the rows its first booking left.
    for (std::int64_t ficha : fichas) measure(rerun, [&] { bookMonth(ficha, 12); });
    double bound = boundSeconds / boundBookings;
    std::printf("%zu allocations, %zu messages shown\n", fichas.size(), ui.messages().size());
    print(booked, bound);
    print(annulled, bound);
    print(rerun, bound);
    // The bound's seven statements per booking are fixed: the six inserts of boundRound and its
    // commit.
    std::printf("%-22s %31.0f /s %7.1f statements/booking (6 inserts, 1 commit)\n", "bound",
                1 / bound, 7.0);
  }
  // The folder is removed only after the scope has closed the application and its connection.
  fs::remove_all(dir);
  return 0;
}
