#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <set>

#include "scenario/build.h"
#include "scenario/schema.h"
#include "support/accounting_database.h"
#include "support/test_database.h"

namespace incorpora::testing {
namespace {

using scenario::Breakage;
using scenario::CityHallSize;
using scenario::ScenarioSize;

// The checks the generator makes before writing a file set, by name.
enum class Rule {
  NegativeBalance,
  LiquidatedAboveCommitted,
  PaidAboveLiquidated,
  ExtraWithoutBalco
};

std::string lastDay(int month, int year) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d.%d", text::Date::daysInMonth(year, month), month,
                year);
  return text;
}

// The rules broken at the end of any month of the year.
std::set<Rule> brokenRules(db::Connection& conn, int year) {
  std::set<Rule> broken;
  const std::pair<Rule, const char*> balances[] = {
      {Rule::NegativeBalance, "SUM(DOTAC)+SUM(ALTDO)-SUM(EMPATUAL)"},
      {Rule::LiquidatedAboveCommitted, "SUM(EMPATUAL)-SUM(LIQATUAL)"},
      {Rule::PaidAboveLiquidated, "SUM(LIQATUAL)-SUM(PAGOATUAL)"},
  };
  for (int month = 1; month <= 12; ++month) {
    for (const auto& [rule, difference] : balances) {
      std::string sql = "SELECT a.ficha FROM DESPESA_NIVEL('01.01." + std::to_string(year) + "','" +
                        lastDay(month, year) + "') A GROUP BY A.FICHA HAVING CAST(" + difference +
                        " AS NUMERIC(14,2))<0";
      if (conn.queryOne(sql)) broken.insert(rule);
    }
  }
  if (conn.queryOne("SELECT DESDIS.FICHA FROM DESDIS WHERE DESDIS.EXTRA='S' AND "
                    "(BALCO='' OR BALCO IS NULL)")) {
    broken.insert(Rule::ExtraWithoutBalco);
  }
  return broken;
}

struct Databases {
  scenario::Scenario description;
  std::unique_ptr<db::Connection> entity;
  std::unique_ptr<db::Connection> cityHall;
};

// The plain city unless a variety is given: seed 7's amounts, with the demo's configuration.
Databases build(ScenarioSize size, Breakage breakage = Breakage::None, std::uint64_t seed = 7,
                std::optional<scenario::Variety> variety = scenario::Variety{}) {
  Databases d;
  scenario::ScenarioOptions options{seed, size, breakage, 2018};
  options.variety = variety;
  d.description = scenario::describeScenario(options);
  d.entity = freshAccountingDatabase();
  d.cityHall = freshAccountingDatabase();
  scenario::writeBooks(d.description, d.description.entity, *d.entity);
  scenario::writeBooks(d.description, d.description.cityHall, *d.cityHall);
  return d;
}

std::int64_t count(db::Connection& conn, const std::string& sql) {
  return (*conn.queryOne(sql))[0].asInt();
}

TEST(Scenario, SmallScenarioKeepsEveryBalanceConsistentInEveryMonth) {
  // Seed 1 is the demo's; a commitment annulled before its liquidation's annulment broke it.
  for (std::uint64_t seed : {1, 2, 3}) {
    SCOPED_TRACE(seed);
    Databases other = build(ScenarioSize::Small, Breakage::None, seed, std::nullopt);
    EXPECT_TRUE(brokenRules(*other.entity, 2018).empty());
  }
  Databases d = build(ScenarioSize::Small);
  EXPECT_TRUE(brokenRules(*d.entity, 2018).empty());
  EXPECT_TRUE(brokenRules(*d.cityHall, 2018).empty());
  // Extra-budget items pair up by patrimonial account, carried-over accounts excepted.
  EXPECT_EQ(count(*d.entity,
                  "SELECT COUNT(*) FROM DESDIS B WHERE B.EXTRA='S' AND B.BALCO NOT LIKE '3211%' "
                  "AND NOT EXISTS (SELECT 1 FROM RECDIS A WHERE A.EXTRA='S' AND A.BALCO=B.BALCO)"),
            0);
  EXPECT_GT(count(*d.entity, "SELECT COUNT(*) FROM DESPES"), 400);
}

TEST(Scenario, EachBrokenVariantBreaksExactlyItsRule) {
  const std::pair<Breakage, Rule> cases[] = {
      {Breakage::NegativeBalance, Rule::NegativeBalance},
      {Breakage::LiquidatedAboveCommitted, Rule::LiquidatedAboveCommitted},
      {Breakage::PaidAboveLiquidated, Rule::PaidAboveLiquidated},
      {Breakage::ExtraWithoutPatrimonialCode, Rule::ExtraWithoutBalco},
  };
  for (const auto& [breakage, rule] : cases) {
    Databases d = build(ScenarioSize::Tiny, breakage);
    EXPECT_EQ(brokenRules(*d.entity, 2018), std::set<Rule>{rule}) << static_cast<int>(rule);
  }
}

TEST(Scenario, HoldsTheSituationsTheIncorporationMustHandle) {
  Databases d = build(ScenarioSize::Tiny);
  db::Connection& entity = *d.entity;
  db::Connection& city = *d.cityHall;
  // A month whose committed amount on an allocation and category is negative.
  EXPECT_GT(count(entity,
                  "SELECT COUNT(*) FROM (SELECT FICHA, CATEC, EXTRACT(MONTH FROM DATAE) M "
                  "FROM DESPES GROUP BY 1, 2, 3 HAVING SUM(VADEM) < 0)"),
            0);
  // Revenue in February and none in March for one code.
  EXPECT_GT(count(entity,
                  "SELECT COUNT(*) FROM RECDIS R WHERE "
                  "EXISTS (SELECT 1 FROM RECEIT E WHERE E.FICHA = R.FICHA AND "
                  "EXTRACT(MONTH FROM E.DTLAN) = 2) AND NOT EXISTS (SELECT 1 FROM RECEIT E "
                  "WHERE E.FICHA = R.FICHA AND EXTRACT(MONTH FROM E.DTLAN) = 3)"),
            0);
  // Decree amendments of kinds 1, 2, 3 and 8.
  EXPECT_EQ(count(entity, "SELECT COUNT(DISTINCT IE) FROM DESALD WHERE IE IN (1, 2, 3, 8)"), 4);
  // Allocations sharing unit, programme and category, mirrored at the city hall.
  const char* repeated =
      "SELECT COUNT(*) FROM (SELECT CODLO FROM DESDIS WHERE EXTRA = 'N' AND EMPRESA = 2 "
      "GROUP BY CODLO, CFPRO, CATEC HAVING COUNT(*) > 1)";
  EXPECT_GT(count(entity, repeated), 0);
  EXPECT_EQ(count(city, repeated), count(entity, repeated));
  // Carried-over commitments, processed and not.
  EXPECT_EQ(count(entity,
                  "SELECT COUNT(DISTINCT D.RPROC) FROM DESPES P JOIN DESDIS D ON D.FICHA = P.FICHA "
                  "WHERE D.BALCO LIKE '3211%' AND P.DATAE < '01.01.2018'"),
            2);
  // A carried-over group committed for less at the end of January than on 1 January.
  const char* carriedOver =
      "SELECT SUM(S.VADEM) FROM CALCULA_SITUACAO('{date}') S JOIN DESDIS D ON D.FICHA = S.FICHA "
      "WHERE D.BALCO LIKE '3211%'";
  auto committedOn = [&](const char* date) {
    std::string sql = carriedOver;
    sql.replace(sql.find("{date}"), 6, date);
    return (*entity.queryOne(sql))[0].asCurrency();
  };
  EXPECT_LT(committedOn("31.01.2018"), committedOn("01.01.2018"));
  // An extra-budget item the city hall does not have for the entity yet.
  EXPECT_EQ(count(entity, "SELECT COUNT(*) FROM DESDIS WHERE EXTRA = 'S' AND BALCO = '218830'"), 1);
  EXPECT_EQ(count(city, "SELECT COUNT(*) FROM DESDIS WHERE EMPRESA = 2 AND BALCO = '218830'"), 0);
  // An amendment typed at the city hall on a decree the entity also has.
  EXPECT_GT(count(city,
                  "SELECT COUNT(*) FROM DESALD A JOIN CADDECRETO C ON C.DECRETO = A.DECRETO "
                  "WHERE A.DESALD_INCORPA IS NULL AND C.DECRETONUM > 100"),
            0);
  // User-created accounts travel in the chart; the city hall lacks them.
  EXPECT_EQ(count(entity, "SELECT COUNT(*) FROM CONPLA_TCE WHERE USUARIO = 'T'"), 2);
  EXPECT_EQ(count(city, "SELECT COUNT(*) FROM CONPLA_TCE WHERE USUARIO = 'T'"), 0);
  // Cash-book entries in every month, and the settings the city hall's run needs.
  EXPECT_EQ(count(entity, "SELECT COUNT(DISTINCT EXTRACT(MONTH FROM DTLAN)) FROM ORDCAI"), 12);
  EXPECT_EQ(count(city,
                  "SELECT COUNT(*) FROM DESCON_DETALHE D JOIN DESCON C ON C.CONTA = D.CONTA "
                  "WHERE C.EMPRESA = 2 AND D.DATA_ENCERRA IS NULL"),
            1);
  EXPECT_EQ(count(city, "SELECT COUNT(*) FROM TABEMPRESA WHERE EMPRESA = 2"), 1);
  EXPECT_EQ(count(city, "SELECT EMPRESA FROM CADCLI"), 1);
}

// Every draw at once keeps the entity's and the city hall's balances, and each shows in the
// books where the run will meet it.
TEST(Scenario, EveryDrawShowsInTheBooksAndKeepsTheBalances) {
  scenario::Variety every;
  every.cityHallExecution = "M";
  every.everyAmendmentKind = every.decreeNumbersTaken = every.ownExtraCodes = true;
  every.twinsAtCityHall = every.reversals = every.carriedOverReturns = true;
  every.quietMonth = 6;
  every.correctsJanuary = every.classifiedExtras = every.unmarkedCarriedOver = true;
  Databases d = build(ScenarioSize::Small, Breakage::None, 7, every);
  db::Connection& entity = *d.entity;
  db::Connection& city = *d.cityHall;
  EXPECT_TRUE(brokenRules(entity, 2018).empty());
  EXPECT_TRUE(brokenRules(city, 2018).empty());
  EXPECT_EQ((*city.queryOne("SELECT EXECUCAO FROM PARAMORC"))[0].asText(), "M");
  EXPECT_EQ(count(city,
                  "SELECT COUNT(*) FROM DESDIS WHERE EMPRESA = 2 AND EXTRA = 'N' AND CATEC "
                  "NOT LIKE '%.00.00'"),
            0);
  // Classes moved in a month by their reversal alone, in every month from February but the
  // quiet June.
  EXPECT_EQ(count(entity,
                  "SELECT COUNT(DISTINCT M) FROM (SELECT D.FICHA, D.CATEC, EXTRACT(MONTH FROM "
                  "S.DTPAG) M FROM DESSUB S JOIN DESPES D ON D.PKEMP = S.PKEMP GROUP BY 1, 2, 3 "
                  "HAVING SUM(S.VAPAG) < 0 AND EXISTS (SELECT 1 FROM DESLIQ L JOIN DESPES E ON "
                  "E.PKEMP = L.PKEMP WHERE E.FICHA = D.FICHA AND E.CATEC = D.CATEC AND "
                  "EXTRACT(MONTH FROM L.DATAE) = EXTRACT(MONTH FROM S.DTPAG) AND L.VADEM < 0))"),
            10);
  EXPECT_EQ(count(entity,
                  "SELECT COUNT(DISTINCT IE) FROM DESALD WHERE IE IN (4, 5, 6, 7, 9, 10, "
                  "11)"),
            7);
  EXPECT_EQ(count(entity,
                  "SELECT COUNT(*) FROM DESALD A JOIN DESDIS F ON F.FICHA = A.FICHA "
                  "WHERE F.EXTRA = 'S'"),
            1);
  // The companion number of the decree typed with kind 8 is an unrelated decree's.
  EXPECT_EQ(count(city,
                  "SELECT COUNT(*) FROM CADDECRETO C WHERE C.DECRETONUM = 777 AND "
                  "EXISTS (SELECT 1 FROM DESALD A WHERE A.IE = 8 AND A.DECRETO + 10000 = "
                  "C.DECRETO)"),
            1);
  EXPECT_EQ(count(city,
                  "SELECT COUNT(*) FROM RECDIS WHERE EMPRESA = 2 AND EXTRA = 'S' AND "
                  "CODRE STARTING WITH '9999.00.0.0.0'"),
            0);
  // A class of the entity's held twice at the city hall, though once at the entity.
  EXPECT_GT(count(city,
                  "SELECT COUNT(*) FROM (SELECT CODLO FROM DESDIS WHERE EMPRESA = 2 AND "
                  "EXTRA = 'N' GROUP BY CODLO, CFPRO, CATEC, FONGRUPO HAVING "
                  "COUNT(DISTINCT FONCODIGO) > 1 AND MAX(FONCODIGO) = '130')"),
            0);
  // A not-processed carried-over allocation without RPROC, on both sides.
  for (db::Connection* books : {&entity, &city})
    EXPECT_EQ(count(*books,
                    "SELECT COUNT(*) FROM DESDIS WHERE EMPRESA = 2 AND BALCO STARTING WITH '3211' "
                    "AND RPROC IS NULL"),
              1);
  // An extra-budget item paid under two categories.
  EXPECT_EQ(count(entity,
                  "SELECT COUNT(DISTINCT P.CATEC) FROM DESPES P JOIN DESDIS F ON F.FICHA = "
                  "P.FICHA WHERE F.EXTRA = 'S' AND P.TPEM = 'EX' AND P.CATEC STARTING WITH "
                  "'3.3.90.47.0'"),
            2);
  // June moves nothing; a carried-over group is gone from March and back in June.
  for (const char* dated : {"DESPES WHERE DATAE", "DESLIQ WHERE DATAE", "DESSUB WHERE DTPAG",
                            "RECEIT WHERE DTLAN", "CONDIA_TCE WHERE DATAE", "DESALD WHERE DTLAN"})
    EXPECT_EQ(count(entity, std::string("SELECT COUNT(*) FROM ") + dated +
                                " BETWEEN '2018-06-01' AND '2018-06-30'"),
              0)
        << dated;
  const char* group =
      "SELECT COUNT(*) FROM (SELECT P.CATEC_ANT FROM CALCULA_SITUACAO('{date}') S JOIN DESPES P "
      "ON P.PKEMP = S.PKEMP WHERE P.CATEC_ANT LIKE '%.05' GROUP BY 1 HAVING SUM(S.VADEM) > 0)";
  auto groupsOn = [&](const char* date) {
    std::string sql = group;
    sql.replace(sql.find("{date}"), 6, date);
    return count(entity, sql);
  };
  EXPECT_EQ(groupsOn("28.02.2018"), 1);
  EXPECT_EQ(groupsOn("31.05.2018"), 0);
  EXPECT_EQ(groupsOn("31.07.2018"), 1);
}

// The demo's seed draws the plain city; others draw every field both ways among them.
TEST(Scenario, SeedsDrawTheVariety) {
  EXPECT_EQ(scenario::drawVariety(scenario::kDemoSeed), scenario::Variety{});
  std::set<std::string> executions;
  int reversals = 0;
  for (std::uint64_t seed = 2; seed < 30; ++seed) {
    executions.insert(scenario::drawVariety(seed).cityHallExecution);
    reversals += scenario::drawVariety(seed).reversals;
  }
  EXPECT_EQ(executions, (std::set<std::string>{"E", "M"}));
  EXPECT_GT(reversals, 0);
  EXPECT_LT(reversals, 28);
}

TEST(Scenario, IsDeterministicFromItsSeed) {
  auto fingerprint = [](std::uint64_t seed) {
    auto s = scenario::describeScenario({seed, ScenarioSize::Tiny, Breakage::None, 2018});
    text::Currency total;
    for (const auto& c : s.entity.commitments) total += c.amount;
    return std::pair(s.entity.commitments.size(), total);
  };
  EXPECT_EQ(fingerprint(3), fingerprint(3));
  EXPECT_NE(fingerprint(3), fingerprint(4));
}

TEST(Scenario, LargeCityHallAddsAYearOfItsOwnWrittenInBatchesAndLeavesTheRestAsItWas) {
  auto few = scenario::describeScenario({1, ScenarioSize::Tiny, Breakage::None, 2018});
  auto large = scenario::describeScenario(
      {1, ScenarioSize::Tiny, Breakage::None, 2018, CityHallSize::Large});
  auto commitments = [](const scenario::Books& books) {
    text::Currency total;
    for (const auto& c : books.commitments) total += c.amount;
    return std::pair(books.commitments.size(), total);
  };
  EXPECT_EQ(commitments(large.entity), commitments(few.entity));
  EXPECT_EQ(large.cityHall.allocations.size(), few.cityHall.allocations.size() + 1000);
  EXPECT_EQ(few.cityHall.bulk.allocations, 0);

  // Fewer than the benchmark's, still over several batches of allocations.
  large.cityHall.bulk.allocations = 120;
  large.cityHall.bulk.commitmentsPerAllocation = 4;
  auto city = freshAccountingDatabase();
  scenario::writeBooks(large, large.cityHall, *city);
  EXPECT_TRUE(brokenRules(*city, 2018).empty());
  const char* own = "FROM DESPES P JOIN DESDIS D ON D.FICHA = P.FICHA WHERE D.EMPRESA = 1 ";
  EXPECT_EQ(count(*city, std::string("SELECT COUNT(*) ") + own + "AND P.TPEM <> 'AN'"), 480);
  EXPECT_EQ(count(*city, std::string("SELECT COUNT(DISTINCT P.FICHA) ") + own), 120);
  EXPECT_EQ(count(*city, std::string("SELECT COUNT(DISTINCT EXTRACT(MONTH FROM P.DATAE)) ") + own),
            12);
  // Every annulment annuls a commitment of its own allocation.
  EXPECT_GT(count(*city, "SELECT COUNT(*) FROM DESPES WHERE TPEM = 'AN'"), 0);
  EXPECT_EQ(count(*city,
                  "SELECT COUNT(*) FROM DESPES A LEFT JOIN DESPES O ON O.PKEMP = A.PKEMPA "
                  "WHERE A.TPEM = 'AN' AND (O.FICHA IS NULL OR O.FICHA <> A.FICHA)"),
            0);
  // Each payment has its own order, linked to an installment of its commitment.
  EXPECT_GT(count(*city, "SELECT COUNT(*) FROM ORDPAG WHERE EMPRESA = 1"), 0);
  EXPECT_EQ(count(*city,
                  "SELECT COUNT(*) FROM ORDPAG O WHERE NOT EXISTS (SELECT 1 FROM SUBORD S JOIN "
                  "DESSUB B ON B.PKEMP = S.PKEMP AND B.NUMSUB = S.NUMSUB WHERE S.ORDPG = O.ORDPG)"),
            0);
}

TEST(Scenario, BuildsTheThreeDatabasesForTheProgramsUser) {
  auto description = scenario::describeScenario({1, ScenarioSize::Tiny, Breakage::None, 2018});
  scenario::ScenarioFiles files{scratchDir() / "entidade" / "VELU2018.FDB",
                                scratchDir() / "prefeitura" / "VELU2018.FDB",
                                scratchDir() / "TABDEF" / "TCE_PCASP.FDB"};
  EXPECT_GT(scenario::buildScenario(description, files, clientLibrary()), 0);
  for (const auto& file : {files.entity, files.cityHall, files.chart}) {
    db::Connection conn(clientLibrary(), embedded(file));
    EXPECT_TRUE(
        conn.queryOne("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN "
                      "('DESPES', 'ESTADOS_PCASP')"))
        << file;
  }
  db::Connection entity(clientLibrary(), embedded(files.entity));
  auto owner = entity.queryOne(
      "SELECT TRIM(RDB$OWNER_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'DESPES'");
  EXPECT_EQ((*owner)[0].asText(), "KTOVELU8");
}

}  // namespace
}  // namespace incorpora::testing
