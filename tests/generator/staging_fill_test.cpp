/*
 * Checks the staging tables that the generator fills (INCORPA, INCORPAD, INCORPAE, INCORPA_RP)
 * against figures computed independently from the entity's book tables. Each test starts from a
 * fresh entity database and may edit it to set up an edge case. It then calls run, which recreates
 * the staging tables, fills amendments and fills months 1 up to the given count for 2018, in that
 * order. Helpers read movements as (allocation, category, date, amount) rows and sum them over
 * date ranges, so the expected values never pass through the generator's own queries.
 * expectedPairs derives which pairs each month must export.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include "common/text_helpers.h"
#include "generator/amendments_fill.h"
#include "generator/month_fill.h"
#include "generator/staging_tables.h"
#include "support/entity_database.h"

namespace incorpora::testing {
namespace {

using generator::EntityFilter;
using text::Currency;
using text::Date;

using Pair = std::pair<std::int64_t, std::optional<std::string>>;

// A SQL null becomes nullopt, so a null category is its own pair key, distinct from any text.
std::optional<std::string> nullable(const db::Value& v) {
  return v.isNull() ? std::nullopt : std::optional(v.asText());
}

// Movements read straight from the tables, summed here rather than by the generator's queries.
struct Movement {
  Pair pair;
  Date date;
  Currency amount;
};

std::vector<Movement> movements(db::Connection& db, const std::string& sql) {
  std::vector<Movement> out;
  for (auto rs = db.query(sql); rs.next();)
    out.push_back({{rs[0].asInt(), nullable(rs[1])}, rs[2].asDate(), rs[3].asCurrency()});
  return out;
}

Currency sum(const std::vector<Movement>& moves, const Pair& pair, const Date& from,
             const Date& to) {
  Currency total;
  for (const auto& m : moves)
    if (m.pair == pair && m.date >= from && m.date <= to) total += m.amount;
  return total;
}

class StagingFill : public ::testing::Test {
 protected:
  void SetUp() override { db_ = freshEntityDatabase(); }

  void run(int months, const EntityFilter& filter = {}) {
    generator::RecreateStagingTables(*db_);
    generator::FillAmendments(*db_, filter);
    generator::MonthFill fill(*db_, filter, 2018, months);
    // One MonthFill handles every month in ascending order; run(3) fills months 1, 2 and 3.
    for (int m = 1; m <= months; ++m) fill.fill(m);
  }

  std::map<std::int64_t, bool> extraFlags() {
    std::map<std::int64_t, bool> extra;
    for (auto rs = db_->query("SELECT FICHA, EXTRA FROM DESDIS"); rs.next();)
      extra[rs[0].asInt()] = rs[1].asText() == "S";
    return extra;
  }

  // Every (allocation, category) pair that the month's rows must carry.
  std::set<Pair> expectedPairs() {
    std::set<Pair> pairs;
    std::set<std::int64_t> extrasWithCommitments;
    auto extra = extraFlags();
    for (auto rs = db_->query("SELECT FICHA, CATEC FROM DESPES"); rs.next();) {
      std::int64_t ficha = rs[0].asInt();
      // operator[] yields false for an allocation missing from DESDIS, so its commitments are
      // treated as budget ones.
      if (extra[ficha]) {
        pairs.insert({ficha, nullable(rs[1])});
        extrasWithCommitments.insert(ficha);
      } else if (!rs[1].isNull()) {
        pairs.insert({ficha, nullable(rs[1])});
      }
    }
    for (const auto& [ficha, isExtra] : extra)
      if (isExtra && !extrasWithCommitments.count(ficha)) pairs.insert({ficha, std::nullopt});
    return pairs;
  }

  std::unique_ptr<db::Connection> db_;
};

TEST_F(StagingFill, ExpenditureRowsMatchTheBooksMonthByMonth) {
  run(3);
  auto committed = movements(*db_, "SELECT FICHA, CATEC, DATAE, VADEM FROM DESPES");
  auto liquidated =
      movements(*db_,
                "SELECT D.FICHA, D.CATEC, L.DATAE, L.VADEM FROM DESLIQ L JOIN DESPES D ON "
                "D.PKEMP = L.PKEMP");
  auto paid = movements(*db_,
                        "SELECT D.FICHA, D.CATEC, P.DTPAG, P.VAPAG FROM VIEWVAPAG P JOIN DESPES "
                        "D ON D.PKEMP = P.PKEMP");
  auto extra = extraFlags();
  std::set<Pair> pairs = expectedPairs();
  ASSERT_GT(pairs.size(), 3u);
  // The start date lies far in the past, so to-date sums take in every earlier movement.
  const Date yearStart{1900, 1, 1};
  for (int m = 1; m <= 3; ++m) {
    SCOPED_TRACE("month " + std::to_string(m));
    Date ini{2018, m, 1}, fim{2018, m, Date::daysInMonth(2018, m)};
    std::set<Pair> seen;
    for (auto rs = db_->query("SELECT * FROM INCORPA WHERE MES = ? AND FICHA IS NOT NULL", {m});
         rs.next();) {
      Pair pair{rs["FICHA"].asInt(), nullable(rs["CATEC"])};
      SCOPED_TRACE("ficha " + std::to_string(pair.first) + " " + pair.second.value_or("null"));
      // insert returns false when the pair was already seen in this month.
      EXPECT_TRUE(seen.insert(pair).second) << "pair exported twice";
      bool isExtra = extra[pair.first];
      Currency committedToDate = sum(committed, pair, yearStart, fim);
      Currency paidToDate = sum(paid, pair, yearStart, fim);
      EXPECT_EQ(rs["VADEM"].asCurrency(), sum(committed, pair, ini, fim));
      EXPECT_EQ(rs["VADEM_ACUMULADO"].asCurrency(), committedToDate);
      EXPECT_EQ(rs["VAPAG"].asCurrency(), sum(paid, pair, ini, fim));
      EXPECT_EQ(rs["VAPAG_ACUMULADO"].asCurrency(), paidToDate);
      // Extra allocations always carry zero liquidation, both for the month and to date.
      EXPECT_EQ(rs["LIQ"].asCurrency(), isExtra ? Currency{} : sum(liquidated, pair, ini, fim));
      EXPECT_EQ(rs["LIQ_ACUMULADO"].asCurrency(),
                isExtra ? Currency{} : sum(liquidated, pair, yearStart, fim));
      // Committed to date minus paid to date; for example, 1000 committed and 400 paid gives 600.
      EXPECT_EQ(rs["APAGAR"].asCurrency(), committedToDate - paidToDate);
      EXPECT_EQ(rs["ALTDO"].asCurrency(), rs["DOTAC"].asCurrency());
      for (const char* money : {"VADEM", "VAPAG", "LIQ", "APAGAR", "ALTDO"})
        EXPECT_FALSE(rs[money].isNull()) << money;
      EXPECT_TRUE(rs["CODRE"].isNull());
    }
    // Every expected pair appears each month, even one with no movement in that month.
    EXPECT_EQ(seen, pairs);
  }
}

TEST_F(StagingFill, RevenueRowsCarryTheMonthAndTheYearToDate) {
  run(3);
  std::map<std::string, std::vector<std::pair<Date, Currency>>> byCode;
  for (auto rs = db_->query("SELECT RD.CODRE, R.DTLAN, R.VAREC FROM RECEIT R JOIN RECDIS RD ON "
                            "RD.FICHA = R.FICHA WHERE RD.FICHA > 0");
       rs.next();)
    byCode[rs[0].asText()].emplace_back(rs[1].asDate(), rs[2].asCurrency());
  bool sawCodeWithoutMonthRevenue = false;
  for (int m = 1; m <= 3; ++m) {
    SCOPED_TRACE("month " + std::to_string(m));
    Date ini{2018, m, 1}, fim{2018, m, Date::daysInMonth(2018, m)};
    std::map<std::string, db::Row> rows;
    for (auto rs = db_->query("SELECT * FROM INCORPA WHERE MES = ? AND CODRE IS NOT NULL", {m});
         rs.next();) {
      EXPECT_TRUE(rows.emplace(rs["CODRE"].asText(), rs.row()).second) << "code twice";
      EXPECT_TRUE(rs["FICHA"].isNull());
    }
    for (const auto& [code, entries] : byCode) {
      SCOPED_TRACE(code);
      Currency month, toDate;
      bool inMonth = false, any = false;
      for (const auto& [date, value] : entries) {
        // Example: a code whose only entries fall in January. In month 2, any is true and inMonth
        // is false, so its row exists with null VAREC and VAREC_ACUMULADO equal to the January
        // total.
        if (date <= fim) {
          toDate += value;
          any = true;
        }
        if (date >= ini && date <= fim) {
          month += value;
          inMonth = true;
        }
      }
      // A code with no entry up to the month's end must have no row that month.
      ASSERT_EQ(rows.count(code), any ? 1u : 0u);
      if (!any) continue;
      const db::Row& row = rows.at(code);
      EXPECT_EQ(row["VAREC_ACUMULADO"].asCurrency(), toDate);
      EXPECT_EQ(row["VAREC"].isNull(), !inMonth);
      if (inMonth) {
        EXPECT_EQ(row["VAREC"].asCurrency(), month);
      } else {
        sawCodeWithoutMonthRevenue = true;
      }
      EXPECT_FALSE(row["NOMRE"].isNull());
    }
  }
  EXPECT_TRUE(sawCodeWithoutMonthRevenue) << "the scenario should hold a month without revenue";
}

TEST_F(StagingFill, SharedClassificationsAreCountedInBothTables) {
  run(1);
  std::map<std::int64_t, std::int64_t> shared;
  // Counts the DESDIS rows with the same CODLO, CFPRO and CATEC, the row itself included; 1 means
  // the classification is not shared.
  for (auto rs = db_->query("SELECT A.FICHA, (SELECT COUNT(*) FROM DESDIS B WHERE B.CODLO = "
                            "A.CODLO AND B.CFPRO = A.CFPRO AND B.CATEC = A.CATEC) FROM DESDIS A");
       rs.next();)
    shared[rs[0].asInt()] = rs[1].asInt();
  int marked = 0;
  for (const char* table : {"INCORPA", "INCORPAD"}) {
    for (auto rs = db_->query(std::string("SELECT FICHA, QUANTAS FROM ") + table +
                              " WHERE FICHA IS NOT NULL");
         rs.next();) {
      // QUANTAS is set only for shared classifications: two allocations sharing one both carry 2,
      // and unshared ones carry null.
      std::int64_t n = shared[rs[0].asInt()];
      if (n > 1) {
        EXPECT_EQ(rs[1].asInt(), n) << table;
        ++marked;
      } else {
        EXPECT_TRUE(rs[1].isNull()) << table;
      }
    }
  }
  EXPECT_GT(marked, 0) << "the scenario should share a classification between allocations";
}

TEST_F(StagingFill, ReferenceMonthOneStillCarriesEveryDecreeChange) {
  run(1);
  // With only month 1 generated, neither table holds rows of any other month.
  EXPECT_EQ((*db_->queryOne("SELECT COUNT(*) FROM INCORPA WHERE MES <> 1"))[0].asInt(), 0);
  EXPECT_EQ((*db_->queryOne("SELECT COUNT(*) FROM INCORPAE WHERE MES_LANC <> 1"))[0].asInt(), 0);
  auto amendments = db_->queryOne(
      "SELECT COUNT(*), COUNT(DISTINCT EXTRACT(MONTH FROM A.DTLAN)) FROM DESALD A JOIN CADDECRETO "
      "C ON C.DECRETO = A.DECRETO WHERE A.FICHA > 0");
  auto exported = db_->queryOne("SELECT COUNT(*) FROM INCORPAD");
  // INCORPAD holds every amendment with a positive FICHA and a known decree, whatever its month,
  // even though only month 1 was filled.
  EXPECT_EQ((*exported)[0].asInt(), (*amendments)[0].asInt());
  EXPECT_GT((*amendments)[1].asInt(), 1) << "decree changes of several months";
}

TEST_F(StagingFill, CarriedOverGroupsAddUpToTheSituationAtEachMonthEnd) {
  run(2);
  for (int m = 1; m <= 2; ++m) {
    Date fim{2018, m, Date::daysInMonth(2018, m)};
    // Allocations whose BALCO starts with 3211 are the carried-over ones; the procedure's sums at
    // the month's end must equal INCORPAE's TIPO 'E' rows for that month.
    auto expected = db_->queryOne(
        "SELECT SUM(S.VADEM), SUM(S.VAPAG) FROM CALCULA_SITUACAO(?) S JOIN DESDIS D ON D.FICHA "
        "= S.FICHA WHERE D.BALCO LIKE '3211%'",
        {fim});
    auto got = db_->queryOne(
        "SELECT SUM(VADEM), SUM(VAPAG), COUNT(*) FROM INCORPAE WHERE "
        "MES_LANC = ? AND TIPO = 'E'",
        {m});
    // The row count must be positive, so two empty sums cannot pass by matching each other.
    EXPECT_GT((*got)[2].asInt(), 0);
    EXPECT_EQ((*got)[0].asCurrency(), (*expected)[0].asCurrency());
    EXPECT_EQ((*got)[1].asCurrency(), (*expected)[1].asCurrency());
  }
}

// A row's fields as one line, texts as the database compares them: trailing blanks aside.
std::string lineOf(const db::Row& row) {
  std::string line;
  for (std::size_t i = 0; i < row.size(); ++i)
    line += (row[i].isNull() ? "null" : Trim(row[i].asText())) + "|";
  return line;
}

// The carried-over groups as one statement with a correlated sub-select computes them, each group
// with what the same group (null parts alike) held on 1 January.
std::multiset<std::string> carriedOverAsOneStatement(db::Connection& db, const std::string& fim) {
  // A commitment's year is its ANO_RESTO, or the year of its DATAE when ANO_RESTO is empty or
  // null.
  const std::string year =
      "CASE WHEN {t}.ANO_RESTO='' THEN EXTRACT(YEAR FROM {t}.DATAE) ELSE "
      "COALESCE({t}.ANO_RESTO,EXTRACT(YEAR FROM {t}.DATAE)) END";
  auto of = [&](const std::string& t) {
    std::string y = year;
    // Every "{t}" in the template is replaced with the given table alias.
    for (std::size_t at; (at = y.find("{t}")) != std::string::npos;) y.replace(at, 3, t);
    return y;
  };
  // Groups by RPROC, year and the three _ANT parts. The sub-select adds the VADEM of the same
  // group on 1 January, with IS NOT DISTINCT FROM so that null parts match null parts.
  std::string sql =
      "SELECT DESDIS.RPROC, " + of("DESPES") +
      ", DESPES.CODLO_ANT, DESPES.CFPRO_ANT, DESPES.CATEC_ANT, SUM(A.VADEM), SUM(A.VALIQ), "
      "SUM(A.VAPAG), (SELECT SUM(X.VADEM) FROM CALCULA_SITUACAO('01.01.2018') X INNER JOIN "
      "DESDIS Y ON Y.FICHA=X.FICHA INNER JOIN DESPES Z ON Z.PKEMP=X.PKEMP WHERE Y.BALCO LIKE "
      "'3211%' AND Y.RPROC IS NOT DISTINCT FROM DESDIS.RPROC AND " +
      of("Z") + " = " + of("DESPES") +
      " AND Z.CODLO_ANT IS NOT DISTINCT FROM DESPES.CODLO_ANT AND Z.CFPRO_ANT IS NOT DISTINCT "
      "FROM DESPES.CFPRO_ANT AND Z.CATEC_ANT IS NOT DISTINCT FROM DESPES.CATEC_ANT) FROM "
      "CALCULA_SITUACAO('" +
      fim +
      "') A INNER JOIN DESDIS ON DESDIS.FICHA=A.FICHA INNER JOIN DESPES ON "
      "DESPES.PKEMP=A.PKEMP WHERE DESDIS.BALCO LIKE '3211%' GROUP BY 1,2,3,4,5";
  std::multiset<std::string> rows;
  for (auto rs = db.query(sql); rs.next();) rows.insert(lineOf(rs.row()));
  return rows;
}

// So they do when two commitments of a group differ by a trailing blank in its category, which
// the engine's grouping does not tell apart, and when the not-processed allocation has no RPROC.
TEST_F(StagingFill, CarriedOverGroupsMatchTheSingleStatementForm) {
  // SetUp runs once per test, so the edits accumulate: edit 2 runs on a database that edit 1 has
  // already changed.
  for (int edit : {0, 1, 2}) {
    SCOPED_TRACE(edit);
    if (edit == 2) {
      // The assert reads INCORPAE from the previous pass and confirms the not-processed case
      // existed before RPROC is cleared.
      db_->execute("UPDATE DESDIS SET RPROC = NULL WHERE BALCO LIKE '3211%' AND RPROC = 'N'");
      ASSERT_GT((*db_->queryOne("SELECT COUNT(*) FROM INCORPAE WHERE PROCESSADO = 'N'"))[0].asInt(),
                0);
    }
    if (edit == 1) {
      // Two of an allocation's commitments put in one group, one's category with a blank.
      auto pair = db_->queryOne(
          "SELECT MIN(D.PKEMP), MAX(D.PKEMP) FROM DESPES D JOIN DESDIS F ON F.FICHA = D.FICHA "
          "WHERE F.BALCO LIKE '3211%' AND D.CATEC_ANT IS NOT NULL AND D.DATAE <= '2018-01-31' "
          "AND D.PKEMPA IS NULL GROUP BY D.FICHA HAVING COUNT(*) >= 2 ROWS 1");
      ASSERT_TRUE(pair) << "an allocation with two carried-over commitments";
      auto group = *db_->queryOne(
          "SELECT ANO_RESTO, CODLO_ANT, CFPRO_ANT, CATEC_ANT FROM DESPES WHERE PKEMP = ?",
          {(*pair)[0]});
      // Both commitments receive the first one's group parts, and the second one's CATEC_ANT gets
      // a trailing blank.
      for (int i = 0; i < 2; ++i)
        db_->execute(
            "UPDATE DESPES SET ANO_RESTO = ?, CODLO_ANT = ?, CFPRO_ANT = ?, CATEC_ANT = ? WHERE "
            "PKEMP = ?",
            {group[0], group[1], group[2], group[3].asText() + (i == 1 ? " " : ""), (*pair)[i]});
    }
    run(2);
    for (int m = 1; m <= 2; ++m) {
      std::multiset<std::string> got;
      for (auto rs = db_->query("SELECT PROCESSADO, ANO_RESTO, CODLO, CFPRO, CATEC, VADEM, "
                                "VALIQ, VAPAG, VADEM_INICIAL FROM INCORPAE WHERE MES_LANC = ?",
                                {m});
           rs.next();)
        got.insert(lineOf(rs.row()));
      // dmy('.') gives the dd.mm.yyyy form, the same as the '01.01.2018' literal in the statement.
      std::string fim = Date{2018, m, Date::daysInMonth(2018, m)}.dmy('.');
      EXPECT_EQ(got, carriedOverAsOneStatement(*db_, fim));
    }
  }
}

TEST_F(StagingFill, WithoutBudgetCommitmentsTheFirstBudgetAllocationIsStillExported) {
  // Each table keyed by a budget commitment's PKEMP is cleared before DESPES itself; extra
  // allocations keep their commitments.
  for (const char* sql :
       {"DELETE FROM SUBORD WHERE PKEMP IN (SELECT D.PKEMP FROM DESPES D JOIN DESDIS F ON "
        "F.FICHA = D.FICHA WHERE F.EXTRA = 'N')",
        "DELETE FROM EMPORD WHERE PKEMP IN (SELECT D.PKEMP FROM DESPES D JOIN DESDIS F ON "
        "F.FICHA = D.FICHA WHERE F.EXTRA = 'N')",
        "DELETE FROM DESSUB WHERE PKEMP IN (SELECT D.PKEMP FROM DESPES D JOIN DESDIS F ON "
        "F.FICHA = D.FICHA WHERE F.EXTRA = 'N')",
        "DELETE FROM DESLIQ WHERE PKEMP IN (SELECT D.PKEMP FROM DESPES D JOIN DESDIS F ON "
        "F.FICHA = D.FICHA WHERE F.EXTRA = 'N')",
        "DELETE FROM NOTA WHERE PKEMP IN (SELECT D.PKEMP FROM DESPES D JOIN DESDIS F ON "
        "F.FICHA = D.FICHA WHERE F.EXTRA = 'N')",
        "DELETE FROM DESPES WHERE FICHA IN (SELECT FICHA FROM DESDIS WHERE EXTRA = 'N')"})
    db_->execute(sql);
  run(2);
  for (int m = 1; m <= 2; ++m) {
    auto budget = db_->queryOne(
        "SELECT COUNT(*), MIN(I.VADEM), MAX(I.VADEM) FROM INCORPA I JOIN DESDIS D ON D.FICHA = "
        "I.FICHA WHERE I.MES = ? AND D.EXTRA = 'N'",
        {m});
    // Exactly one budget row per month, and a zero MAX means its VADEM is zero.
    EXPECT_EQ((*budget)[0].asInt(), 1);
    EXPECT_EQ((*budget)[2].asCurrency(), Currency{});
    auto extras = db_->queryOne(
        "SELECT COUNT(*) FROM INCORPA I JOIN DESDIS D ON D.FICHA = I.FICHA WHERE I.MES = ? AND "
        "D.EXTRA = 'S'",
        {m});
    // Extra allocations are still exported alongside that single budget row.
    EXPECT_GT((*extras)[0].asInt(), 0);
  }
}

TEST_F(StagingFill, EntityRestrictionKeepsOnlyThatEntitysAllocations) {
  db_->execute("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (77, 'FUNDO')");
  // The two lowest budget allocations are moved to entity 77, which gets a TABEMPRESA row first.
  db_->execute(
      "UPDATE DESDIS SET EMPRESA = 77 WHERE FICHA IN (SELECT FIRST 2 FICHA FROM DESDIS "
      "WHERE EXTRA = 'N' ORDER BY FICHA)");
  run(2, EntityFilter("77"));
  auto foreign = db_->queryOne(
      "SELECT COUNT(*) FROM INCORPA I JOIN DESDIS D ON D.FICHA = I.FICHA WHERE D.EMPRESA <> 77");
  auto own = db_->queryOne(
      "SELECT COUNT(*) FROM INCORPA I JOIN DESDIS D ON D.FICHA = I.FICHA WHERE D.EMPRESA = 77");
  EXPECT_EQ((*foreign)[0].asInt(), 0);
  EXPECT_GT((*own)[0].asInt(), 0);
}

// The year is read for every entity at once (the balance checks need them all): the chosen
// entity's rows still carry their own allocations' amounts alone.
TEST_F(StagingFill, EntityRestrictionCarriesThatEntitysAmounts) {
  db_->execute("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (77, 'FUNDO')");
  // The three lowest allocations that have commitments, extra or not, move to entity 77.
  db_->execute(
      "UPDATE DESDIS SET EMPRESA = 77 WHERE FICHA IN (SELECT FIRST 3 FICHA FROM DESDIS "
      "WHERE FICHA IN (SELECT FICHA FROM DESPES) ORDER BY FICHA)");
  run(2, EntityFilter("77"));
  auto committed = movements(*db_, "SELECT FICHA, CATEC, DATAE, VADEM FROM DESPES");
  // Only non-extra liquidations are summed, matching the zero LIQ that extras carry.
  auto liquidated =
      movements(*db_,
                "SELECT D.FICHA, D.CATEC, L.DATAE, L.VADEM FROM DESLIQ L JOIN DESPES D ON "
                "D.PKEMP = L.PKEMP JOIN DESDIS F ON F.FICHA = D.FICHA WHERE F.EXTRA = 'N'");
  auto paid = movements(*db_,
                        "SELECT D.FICHA, D.CATEC, P.DTPAG, P.VAPAG FROM VIEWVAPAG P JOIN DESPES "
                        "D ON D.PKEMP = P.PKEMP");
  // 2018 is not a leap year, so February ends on the 28th.
  const Date yearStart{1900, 1, 1}, fim{2018, 2, 28};
  int rows = 0;
  for (auto rs = db_->query("SELECT * FROM INCORPA WHERE MES = 2 AND FICHA IS NOT NULL"); rs.next();
       ++rows) {
    Pair pair{rs["FICHA"].asInt(), nullable(rs["CATEC"])};
    SCOPED_TRACE("ficha " + std::to_string(pair.first) + " " + pair.second.value_or("null"));
    EXPECT_EQ(rs["VADEM_ACUMULADO"].asCurrency(), sum(committed, pair, yearStart, fim));
    EXPECT_EQ(rs["LIQ_ACUMULADO"].asCurrency(), sum(liquidated, pair, yearStart, fim));
    EXPECT_EQ(rs["VAPAG_ACUMULADO"].asCurrency(), sum(paid, pair, yearStart, fim));
  }
  // At least one row for each of the three moved allocations.
  EXPECT_GE(rows, 3);
}

// The rows come in the order the engine sorts allocations and categories, bytes of the code page
// and trailing blanks aside, which is not the order of their UTF-8 text.
TEST_F(StagingFill, PairsComeInTheEnginesOrder) {
  auto ficha = db_->queryOne(
      "SELECT FIRST 1 D.FICHA FROM DESPES D JOIN DESDIS F ON F.FICHA = D.FICHA WHERE "
      "F.EXTRA = 'N' GROUP BY D.FICHA HAVING COUNT(*) >= 4 ORDER BY D.FICHA");
  ASSERT_TRUE(ficha);
  // Non-ASCII characters, a trailing blank and a tab give categories whose engine order differs
  // from the order of their UTF-8 text.
  const char* parts[] = {"'€'", "'é'", "'A '", "'A' || ASCII_CHAR(9)"};
  // ROWS i+1 TO i+1 picks the commitment at position i+1 by PKEMP; for example, i=0 picks the
  // first one.
  for (std::size_t i = 0; i < std::size(parts); ++i)
    db_->execute(std::string("UPDATE DESPES SET DESDOBRO = ") + parts[i] +
                     " WHERE PKEMP = (SELECT PKEMP FROM DESPES WHERE FICHA = ? ORDER BY PKEMP "
                     "ROWS " +
                     std::to_string(i + 1) + " TO " + std::to_string(i + 1) + ")",
                 {(*ficha)[0]});
  run(1);
  using Rows = std::vector<std::pair<std::int64_t, std::optional<std::string>>>;
  auto rowsOf = [&](const std::string& sql) {
    Rows rows;
    for (auto rs = db_->query(sql); rs.next();) rows.emplace_back(rs[0].asInt(), nullable(rs[1]));
    return rows;
  };
  // The engine runs the UNION, removing duplicates, and its output order is the one the
  // generator's rows must follow. Budget allocations contribute only non-null categories, extras
  // every category.
  Rows sorted = rowsOf(
      "SELECT DESDIS.FICHA, P.CATEC FROM DESDIS JOIN (SELECT FICHA, CATEC FROM DESPES WHERE "
      "CATEC IS NOT NULL GROUP BY FICHA, CATEC) P ON P.FICHA = DESDIS.FICHA WHERE EXTRA = 'N' "
      "UNION SELECT DESDIS.FICHA, DESPES.CATEC FROM DESDIS LEFT JOIN DESPES ON DESPES.FICHA = "
      "DESDIS.FICHA WHERE EXTRA = 'S' GROUP BY DESDIS.FICHA, DESPES.CATEC");
  // Vectors are compared, so order counts as well as content.
  EXPECT_EQ(rowsOf("SELECT FICHA, CATEC FROM INCORPA WHERE MES = 1 AND FICHA IS NOT NULL"), sorted);
}

// Two categories of one allocation that differ by a trailing blank alone are one category to the
// database (and to the city hall's bookings): one row, carrying the movements of both.
TEST_F(StagingFill, CategoriesDifferingByTrailingBlanksAreOneRow) {
  // Database edits from the "N" pass stay in place when the "S" pass runs.
  for (const char* extra : {"N", "S"}) {
    SCOPED_TRACE(std::string("EXTRA ") + extra);
    auto ficha = db_->queryOne(
        "SELECT FIRST 1 D.FICHA FROM DESPES D JOIN DESDIS F ON F.FICHA = D.FICHA WHERE "
        "F.EXTRA = ? AND D.DATAE <= '2018-02-28' GROUP BY D.FICHA HAVING COUNT(*) >= 2 ORDER BY "
        "D.FICHA",
        {extra});
    ASSERT_TRUE(ficha);
    const db::Value f = (*ficha)[0];
    // All of the allocation's commitments get the same category parts, which the books' query
    // below matches as CATEC '3.3.90.39.7'.
    db_->execute(
        "UPDATE DESPES SET CATEGORIA = '3', GRUPO = '3', MODALIDADE = '90', ELEMENTO = '39', "
        "DESDOBRO = '7' WHERE FICHA = ?",
        {f});
    // The first commitment up to February alone gets DESDOBRO '7 ', differing only by the trailing
    // blank.
    db_->execute(
        "UPDATE DESPES SET DESDOBRO = '7 ' WHERE PKEMP = (SELECT FIRST 1 PKEMP FROM DESPES WHERE "
        "FICHA = ? AND DATAE <= '2018-02-28' ORDER BY PKEMP)",
        {f});
    run(2);
    auto rows = [&](const char* sql) {
      std::vector<std::vector<db::Value>> out;
      for (auto rs = db_->query(sql, {f}); rs.next();) out.push_back(rs.row().values());
      return out;
    };
    auto exported = rows(
        "SELECT CATEC, VADEM_ACUMULADO, LIQ_ACUMULADO, VAPAG_ACUMULADO FROM INCORPA WHERE MES = 2 "
        "AND FICHA = ?");
    // The books' own sums: the engine compares '3.3.90.39.7' and '3.3.90.39.7 ' as equal.
    auto books = rows(
        "SELECT '3.3.90.39.7', (SELECT SUM(VADEM) FROM DESPES WHERE FICHA = F.FICHA AND CATEC = "
        "'3.3.90.39.7' AND DATAE <= '2018-02-28'), (SELECT COALESCE(SUM(L.VADEM), 0) FROM DESLIQ "
        "L JOIN DESPES D ON D.PKEMP = L.PKEMP WHERE D.FICHA = F.FICHA AND F.EXTRA = 'N' AND "
        "L.DATAE <= '2018-02-28'), (SELECT COALESCE(SUM(P.VAPAG), 0) FROM VIEWVAPAG P JOIN DESPES "
        "D ON D.PKEMP = P.PKEMP WHERE D.FICHA = F.FICHA AND P.DTPAG <= '2018-02-28') FROM DESDIS F "
        "WHERE F.FICHA = ?");
    // One exported row for both spellings of the category.
    ASSERT_EQ(exported.size(), 1u);
    ASSERT_EQ(books.size(), 1u);
    // Trim is applied because the exported category may keep the blank.
    EXPECT_EQ(Trim(exported[0][0].asText()), books[0][0].asText());
    for (std::size_t i = 1; i < 4; ++i)
      EXPECT_EQ(exported[0][i].asCurrency(), books[0][i].asCurrency()) << "column " << i;
  }
}

TEST_F(StagingFill, RecreatingReplacesTablesLeftByAnEarlierRun) {
  run(1);
  // A second recreate after a run must leave all four tables empty.
  generator::RecreateStagingTables(*db_);
  for (const char* table : {"INCORPA", "INCORPAD", "INCORPAE", "INCORPA_RP"})
    EXPECT_EQ((*db_->queryOne(std::string("SELECT COUNT(*) FROM ") + table))[0].asInt(), 0);
  // Drops the three tables that the check below expects gone and leaves INCORPA_RP in place.
  generator::DropStagingTables(*db_, false);
  EXPECT_FALSE(db_->queryOne(
      "SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN ('INCORPA','INCORPAD','INCORPAE')"));
  EXPECT_TRUE(db_->queryOne("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='INCORPA_RP'"));
}

}  // namespace
}  // namespace incorpora::testing
