// The statements one budget commitment booking runs, by kind: month 1 (nothing booked yet),
// month 2 (month 1's commitment there and annulled) and month 2 again (its own commitment
// there); and those of month 1's annulment at the end of month 2, first and again; then a
// carried-over group's commitment, its month's payment and a reversal, and a revenue entry,
// each first and again. Prints
// each kind's count and, with "-v", every statement text. Usage: bench_booking_statements [-v]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "app/application.h"
#include "app/tdm.h"
#include "incorporation/budget/annulment.h"
#include "incorporation/budget/commitment_booking.h"
#include "incorporation/carried_over/carried_over_annulment.h"
#include "incorporation/carried_over/carried_over_commitment.h"
#include "incorporation/carried_over/carried_over_lookup.h"
#include "incorporation/carried_over/carried_over_payment.h"
#include "incorporation/revenue/revenue_booking.h"
#include "incorporation/writing/booking_context.h"
#include "incorporation/writing/incorporation_datasets.h"
#include "platform/db/statement_counts.h"
#include "platform/ui/scripted_ui.h"
#include "scenario/installation.h"
#include "scenario/schema.h"

namespace {

using namespace incorpora;
namespace fs = std::filesystem;
using Counts = std::map<std::string, std::uint64_t>;

// Last day of the given month of 2018 as dd/mm/yyyy, e.g. "31/01/2018" for month 1.
std::string monthEnd(int month) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/2018", text::Date::daysInMonth(2018, month),
                month);
  return buffer;
}

// Groups a text by its first word in upper case, so "update DESPES set ..." is UPDATE. A text that
// starts with lower-case "select" and holds "gen_id" counts as generator instead, and a text with
// no space is its own kind.
std::string kindOf(const std::string& sql) {
  if (sql.find("gen_id") != std::string::npos && sql.starts_with("select")) return "generator";
  std::string word = sql.substr(0, sql.find(' '));
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word;
}

// Executions of every SQL text run so far.
Counts executions() {
  // The snapshot is keyed by SQL text, so equal texts share one tally.
  Counts all;
  for (const auto& [sql, tally] : db::statement_counts::snapshot()) all[sql] = tally.executions;
  return all;
}

// Per text, the executions added since before. A text absent from before counts from zero, and an
// unchanged one is dropped: 5 then 7 gives 2.
Counts since(const Counts& before) {
  Counts ran;
  for (const auto& [sql, times] : executions()) {
    auto it = before.find(sql);
    std::uint64_t earlier = it == before.end() ? 0 : it->second;
    if (times > earlier) ran[sql] = times - earlier;
  }
  return ran;
}

// Prints the total and each kind's share, with kinds in alphabetical order as std::map keeps them.
// With verbose, it also prints every text with its count.
void print(const char* name, const Counts& ran, bool verbose) {
  std::map<std::string, std::uint64_t> kinds;
  std::uint64_t total = 0;
  for (const auto& [sql, times] : ran) {
    kinds[kindOf(sql)] += times;
    total += times;
  }
  std::printf("%-34s %3llu statements:", name, static_cast<unsigned long long>(total));
  for (const auto& [kind, times] : kinds)
    std::printf("  %s %llu", kind.c_str(), static_cast<unsigned long long>(times));
  std::printf("\n");
  if (!verbose) return;
  for (const auto& [sql, times] : ran)
    std::printf("    %llu x %s\n", static_cast<unsigned long long>(times), sql.c_str());
}

// Each carried-over booking twice, the second counted as a re-run of the same day.
void carriedOver(incorporation::BookingContext& ctx, app::TDM& dm, bool verbose) {
  // The allocation is dereferenced at once, so the scenario must hold a carried-over allocation
  // for entity 2.
  std::int64_t ficha = *incorporation::carriedOverAllocation(dm, 2, true);
  // The counted group and the warm-up differ only in year, so the warm-up goes through the same
  // calls on another group before counting starts.
  const incorporation::CarriedOverGroup group{"2017", "020100", "04.122.0001.2001", "3.3.90.39"};
  const incorporation::CarriedOverGroup warm{"2016", "020100", "04.122.0001.2001", "3.3.90.39"};
  text::Currency k = text::Currency::fromInt(1);
  auto commit = [&](const incorporation::CarriedOverGroup& g) {
    incorporation::GERAEMPENHO_RP(ctx, ficha, g, k * 1000, k * 100, "31/12/2017", 1,
                                  {"01", "110", "000"});
  };
  commit(warm);
  // The first pass books the group and the second books the same group again.
  for (const char* name : {"carried-over commitment", "carried-over commitment again"}) {
    Counts before = executions();
    commit(group);
    print(name, since(before), verbose);
  }
  // Both commitments are found after booking, by allocation and group; the payment and the
  // reversal need their PKEMP.
  std::int64_t pkemp = incorporation::carriedOverCommitment(dm, ficha, group)->PKEMP;
  std::int64_t warmPkemp = incorporation::carriedOverCommitment(dm, ficha, warm)->PKEMP;
  auto pay = [&](std::int64_t p, int month) {
    // Payment amounts are 300 and 200, dated at the month's end, which is 31/01/2018 in each call
    // below.
    incorporation::BAIXAEMPENHO_RP(ctx, ficha, "5001-7", p, 1, k * 300, k * 200, monthEnd(month), 1,
                                   group.CATEC);
  };
  pay(warmPkemp, 1);
  for (const char* name : {"carried-over payment", "carried-over payment again"}) {
    Counts before = executions();
    pay(pkemp, 1);
    print(name, since(before), verbose);
  }
  auto reverse = [&](std::int64_t p) {
    // Reversal amounts are 900, 100 and 100, dated 28/02/2018.
    incorporation::GERAANULACAO_RP(ctx, ficha, "5001-7", p, k * 900, k * 100, k * 100, monthEnd(2),
                                   1, 1, false);
  };
  reverse(warmPkemp);
  for (const char* name : {"carried-over reversal", "carried-over reversal again"}) {
    Counts before = executions();
    reverse(pkemp);
    print(name, since(before), verbose);
  }
}

// A revenue entry of the month, first and again; the first allocation warms the caches.
void revenue(incorporation::BookingContext& ctx, db::Connection& conn, bool verbose) {
  std::vector<std::string> fichas;
  // At most two revenue allocations. The first warms up and the last is counted; with only one,
  // both are the same allocation.
  for (auto rs = conn.query("SELECT FIRST 2 FICHA FROM RECDIS WHERE EMPRESA = 2 ORDER BY FICHA");
       rs.next();)
    fichas.push_back(rs[0].asText());
  text::Currency k = text::Currency::fromInt(1);
  incorporation::GERARECEITA(ctx, fichas.front(), "5001-7", k * 50, monthEnd(1), 1);
  for (const char* name : {"revenue entry", "revenue entry again"}) {
    Counts before = executions();
    incorporation::GERARECEITA(ctx, fichas.back(), "5001-7", k * 50, monthEnd(1), 1);
    print(name, since(before), verbose);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Any first argument other than "-v" prints counts only.
  bool verbose = argc > 1 && std::string(argv[1]) == "-v";
  const char* library = std::getenv("INCORPORA_FBCLIENT");
  const std::string libraryName = library && *library ? library : "libfbclient.so.2";
  fs::path dir =
      fs::temp_directory_path() / ("incorpora-booking-statements-" + std::to_string(getpid()));
  auto description = scenario::describeScenario({1, scenario::ScenarioSize::Small});
  auto demo = scenario::createDemoInstallation(dir, description, libraryName);
  ui::ScriptedUi ui;
  ui.setStandingAnswer(ui::Answer::Yes);
  {
    app::Application application(ui, app::Installation{demo.cityHall.folder, "incorpora"});
    app::TDM dm(application);
    dm.DataModuleCreate();
    db::Connection& conn = dm.Conexao.db();
    if (!conn.queryOne("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'DESPES' AND "
                       "RDB$FIELD_NAME = 'INCORPORADO'"))
      scenario::addModuleObjects(conn);
    // As in a run after the first: the entity's lock is set, and each booking lifts it.
    conn.execute("UPDATE TABEMPRESA SET TRAVA = '2017-12-31' WHERE EMPRESA = 2");
    incorporation::IncorporationDatasets datasets(dm);
    incorporation::BookingContext ctx{dm, ui, datasets, incorporation::EntityCode{2},
                                      "INCORPORAÇÃO/CAMARA"};
    // Budget allocations as in bench_booking; only the first two are used.
    auto fichas = conn.query(
        "SELECT FICHA FROM DESDIS WHERE EMPRESA = 2 AND EXTRA = 'N' AND FICHA > 1000 ORDER BY "
        "FICHA");
    // The first allocation warms the statement caches; the second is counted.
    std::vector<std::int64_t> two;
    while (two.size() < 2 && fichas.next()) two.push_back(fichas[0].asInt());
    // The cursor is closed before any booking runs on the connection.
    fichas.close();
    auto book = [&](std::int64_t ficha, int month) {
      text::Currency k = text::Currency::fromInt(month);
      incorporation::GERAEMPENHOBAIXA(ctx, "OR", std::to_string(ficha), "5001-7", k * 100, k * 60,
                                      k * 30, monthEnd(month), 1, 1, "3.3.90.39.99");
    };
    for (std::int64_t ficha : two) {
      // Only the second allocation is printed; with a single allocation, that one is counted with
      // no warm-up.
      bool counted = ficha == two.back();
      Counts before = executions();
      book(ficha, 1);
      if (counted) print("month 1 (fresh)", since(before), verbose);
      // January's commitment of this allocation, still marked 'P', is the one annulled at
      // February's end.
      auto january = conn.queryOne(
          "SELECT PKEMP FROM DESPES WHERE FICHA = ? AND DATAE = '2018-01-31' AND INCORPORADO = "
          "'P'",
          {ficha});
      text::Currency one = text::Currency::fromInt(1);
      // Annulled twice with month 1's amounts; the second call shows the statements of a repeated
      // annulment.
      for (const char* name : {"annulment (paid, liquidated)", "annulment again"}) {
        before = executions();
        incorporation::GERAANULACAO(ctx, std::to_string(ficha), "5001-7", (*january)[0].asInt(),
                                    one * 100, one * 60, one * 30, monthEnd(2), 1, 1);
        if (counted) print(name, since(before), verbose);
      }
      before = executions();
      // February's booking after the annulment, then the same booking again over its own
      // commitment.
      book(ficha, 2);
      if (counted) print("month 2 (month 1 annulled)", since(before), verbose);
      before = executions();
      book(ficha, 2);
      if (counted) print("month 2 again (its commitment there)", since(before), verbose);
    }
    // Carried-over and revenue bookings run after the budget ones, on the same context.
    carriedOver(ctx, dm, verbose);
    revenue(ctx, conn, verbose);
    // Counts the messages the scripted interface received over the whole run.
    std::printf("%zu messages shown\n", ui.messages().size());
  }
  fs::remove_all(dir);
  return 0;
}
