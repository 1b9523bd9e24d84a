/*
 * Checks that generator::monthlyBalanceFindings lists, for each month and each of three balance
 * rules, exactly the allocations that direct queries of DESPESA_NIVEL return. disorderedBooks
 * builds random books from a seed, and the test writes them into a fresh database.
 * askedOfTheProcedure turns the query answers into a Listed map, listedIn parses the findings
 * lines into the same shape, and the two maps must be equal. A per-rule tally then requires every
 * rule to have fired several times, so an empty comparison cannot pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "generator/consistency_checks.h"
#include "platform/text/number_format.h"
#include "scenario/build.h"
#include "scenario/random.h"
#include "scenario/schema.h"
#include "support/entity_database.h"
#include "support/test_database.h"

namespace incorpora::testing {
namespace {

using generator::Findings;
using text::Currency;
using text::Date;

// Year of every query, period and generated date; the random books also date some commitments
// kYear - 1.
constexpr int kYear = 2018;

// The allocations each rule lists, by month and rule (0 negative balance, 1 liquidated above
// committed, 2 paid above liquidated), as "FICHA:…" lines in their order.
using Listed = std::map<std::pair<int, int>, std::vector<std::string>>;

// Formats an amount with grouping and two decimals so that expected lines read like the findings,
// e.g. "SALDO=-500,00" in checks_test.
std::string money(const db::Value& v) { return text::formatFloat("#,0.00", v.asCurrency()); }

// Each rule asked of DESPESA_NIVEL from 1 January to each month's end, one query per rule and
// month.
Listed askedOfTheProcedure(db::Connection& db, int months) {
  // Shared head of every query; each rule appends its HAVING condition, and the two parameters are
  // the period's first and last day.
  const std::string from =
      "SELECT a.ficha, SUM(DOTAC)+SUM(ALTDO)-SUM(EMPATUAL) SALDO, "
      "SUM(EMPATUAL) VADEM, SUM(LIQATUAL) VALIQ, SUM(PAGOATUAL) VAPAG "
      "FROM DESPESA_NIVEL(?, ?) A GROUP BY A.FICHA HAVING ";
  // Indexed as Listed's rule numbers: 0 is SALDO below zero, 1 is SUM(EMPATUAL)-SUM(LIQATUAL)
  // below zero, 2 is SUM(LIQATUAL)-SUM(PAGOATUAL) below zero, each compared at two decimals.
  const char* rules[] = {"CAST(SUM(DOTAC)+SUM(ALTDO)-SUM(EMPATUAL) AS NUMERIC(14,2))<0",
                         "CAST(SUM(EMPATUAL)-SUM(LIQATUAL) AS NUMERIC(14,2))<0",
                         "CAST(SUM(LIQATUAL)-SUM(PAGOATUAL) AS NUMERIC(14,2))<0"};
  Listed listed;
  // Periods are cumulative: month 3 asks for 1 January to 31 March, like the findings' "NO FINAL
  // DO MÊS" lines.
  for (int month = 1; month <= months; ++month)
    for (int rule = 0; rule < 3; ++rule) {
      Date end{kYear, month, Date::daysInMonth(kYear, month)};
      // Rows are pushed in the order the query returns them, and comparing vectors checks that
      // order too; a key appears only when some row came back.
      for (auto rs = db.query(from + rules[rule], {Date{kYear, 1, 1}, end}); rs.next();) {
        std::string ficha = "FICHA:" + rs["FICHA"].asText();
        listed[{month, rule}].push_back(rule == 0   ? ficha + " - SALDO=" + money(rs["SALDO"])
                                        : rule == 1 ? ficha + " - EMPENHADO=" + money(rs["VADEM"]) +
                                                          " - LIQUIDADO=" + money(rs["VALIQ"])
                                                    : ficha + " - LIQUIDADO=" + money(rs["VALIQ"]) +
                                                          " - PAGO=" + money(rs["VAPAG"]));
      }
    }
  return listed;
}

// Lines starting with "PROBLEMA:" set the current (month, rule) key, and the "FICHA:" lines after
// them are filed under it; blank, "FATO GERADOR" and "SOLUÇÃO" lines are skipped. For example
// kNegative + "3" from checks_test gives key {3, 0}.
Listed listedIn(const Findings& findings) {
  const char* marks[] = {"SALDO NEGATIVO", "LIQUIDADO MAIOR", "PAGO MAIOR"};
  const std::string monthMark = "NO FINAL DO MÊS ";
  Listed listed;
  // Starts on rule -1, a key no query produces, so a stray FICHA line before any PROBLEMA line
  // makes the maps differ.
  std::pair<int, int> current{0, -1};
  for (const std::string& line : findings) {
    if (line.rfind("PROBLEMA:", 0) == 0) {
      // std::stoi reads the digits after the mark, e.g. "…NO FINAL DO MÊS 12" gives 12.
      int month = std::stoi(line.substr(line.find(monthMark) + monthMark.size()));
      // Index of the first mark the line contains; a line matching none gives 3, a rule
      // askedOfTheProcedure never produces.
      int rule = static_cast<int>(
          std::find_if(std::begin(marks), std::end(marks),
                       [&](const char* m) { return line.find(m) != std::string::npos; }) -
          std::begin(marks));
      current = {month, rule};
    } else if (line.rfind("FICHA:", 0) == 0) {
      listed[current].push_back(line);
    }
  }
  return listed;
}

// The tiny entity with movements dated at random, against the order of the phases: commitments
// (some annulled, some dated the year before), liquidations before or after them, payments
// before or after those, amendments that take from allocations. Every rule breaks in some months.
scenario::Scenario disorderedBooks(std::uint64_t seed) {
  scenario::Scenario s = tinyScenario();
  scenario::Books& books = s.entity;
  scenario::Random random(seed);
  // Only non-extra allocations receive commitments and amendments; the modulo picks below assume
  // at least one exists.
  std::vector<int> fichas;
  for (const auto& a : books.allocations)
    if (!a.extra) fichas.push_back(a.ficha);
  // New commitment and amendment keys continue past the largest existing ones, so they never
  // collide with the scenario's own.
  int pkemp = 0;
  for (const auto& c : books.commitments) pkemp = std::max(pkemp, c.pkemp);
  int amendmentKey = 0;
  for (const auto& a : books.amendments) amendmentKey = std::max(amendmentKey, a.key);
  // Draws a random month; with chance(20) the day is the month's last one, otherwise 1 to 28,
  // which exists in every month.
  auto anyDay = [&](int year) {
    int month = static_cast<int>(random.between(1, 12));
    int day = random.chance(20) ? Date::daysInMonth(year, month)
                                : static_cast<int>(random.between(1, 28));
    return Date{year, month, day};
  };
  // Draws a whole number in [lo, hi] and multiplies it by 100 before taking it as a raw Currency
  // value.
  auto cents = [&](int lo, int hi) { return Currency::fromRaw(random.between(lo, hi) * 100); };
  for (int i = 0; i < 60; ++i) {
    // between(0, 5) modulo the count spreads commitments over at most the first six allocations.
    int ficha = fichas[static_cast<std::size_t>(random.between(0, 5)) % fichas.size()];
    Date committed = anyDay(random.chance(10) ? kYear - 1 : kYear);
    Currency amount = cents(10'000, 4'000'000);
    // An original commitment ("OR") under a fresh key; the optional "AN" entry takes key pkemp +
    // 1, points back at pkemp and carries a negative amount.
    books.commitments.push_back({++pkemp, ficha, committed, "OR", "", amount, 0, 1});
    if (random.chance(25))
      books.commitments.push_back(
          {pkemp + 1, ficha, anyDay(kYear), "AN", "", -cents(100, 10'000), pkemp, 1});
    int owner = pkemp;
    // Reserves pkemp + 1 whether or not an annulment was written, so annulment keys never clash
    // with later commitments.
    pkemp += 1;
    // Liquidations and payments take the whole committed amount on their own random dates, so they
    // may come before their commitment or exceed it after an annulment, which breaks rules 1 and
    // 2.
    if (random.chance(70)) {
      books.liquidations.push_back({owner, 1, anyDay(kYear), amount});
      if (random.chance(70))
        books.payments.push_back({owner, 1, 1, anyDay(kYear), amount, random.chance(85), 1});
    }
  }
  // Up to twelve negative amendments against the first decree, cycling over the allocations, pull
  // balances below zero for rule 0; none are added without a decree.
  for (int i = 0; i < 12 && !books.decrees.empty(); ++i)
    books.amendments.push_back({++amendmentKey, books.decrees.front().key,
                                fichas[static_cast<std::size_t>(i) % fichas.size()], anyDay(kYear),
                                3, -cents(100'000, 9'000'000)});
  return s;
}

// Six seeds times three month counts; each seed gets its own named database, built by the lambda
// from disorderedBooks.
TEST(GeneratorChecks, MonthlyBalancesListWhatTheProcedureAnswersEveryMonth) {
  int raised[3] = {};
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    auto db = freshDatabase("disordered-" + std::to_string(seed), [seed](db::Connection& conn) {
      scenario::Scenario s = disorderedBooks(seed);
      scenario::createYearlyObjects(conn);
      scenario::writeBooks(s, s.entity, conn);
    });
    for (int months : {1, 5, 12}) {
      SCOPED_TRACE(months);
      Listed expected = askedOfTheProcedure(*db, months);
      EXPECT_EQ(listedIn(generator::monthlyBalanceFindings(*db, kYear, months)), expected);
      // Tallies per rule the (month, rule) entries the procedure answered, over all seeds and
      // month counts.
      for (const auto& [key, lines] : expected) raised[key.second] += lines.empty() ? 0 : 1;
    }
  }
  // Each rule must appear in at least four entries, so every rule's comparison is exercised with
  // real rows.
  for (int rule = 0; rule < 3; ++rule) EXPECT_GT(raised[rule], 3) << "rule " << rule;
}

}  // namespace
}  // namespace incorpora::testing
