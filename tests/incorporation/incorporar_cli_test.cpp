#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "incorporation/incorporation_fixture.h"
#include "incorporation/packet_edits.h"
#include "platform/dataset/packet.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;

struct Result {
  int status = 0;
  std::string out;
};

class IncorporarCli : public IncorporationTest {
 protected:
  // The city hall's installation is left to the command: embedded databases are opened by one
  // process at a time.
  void release() {
    form_.reset();
    dm_.reset();
    db_.reset();
  }
  Result cli(const std::string& arguments) {
    std::string command =
        std::string(INCORPORA_CLI) + " --home '" + folder.string() + "' " + arguments + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    Result r;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe.get())) r.out.append(buf, n);
    int raw = pclose(pipe.release());
    r.status = WEXITSTATUS(raw);
    return r;
  }
};

// (CODLO, CFPRO, CATEC) -> committed, liquidated, paid.
using Situations = std::map<std::tuple<std::string, std::string, std::string>,
                            std::tuple<text::Currency, text::Currency, text::Currency>>;

// The file's accumulated amounts of the month's budget rows, read by the test itself.
Situations fileSituations(const fs::path& summary, int month) {
  dataset::Dataset rows;
  dataset::loadFromFile(rows, summary);
  Situations out;
  for (rows.first(); !rows.eof(); rows.next()) {
    std::string codlo = rows.value("CODLO").asText();
    if (rows.value("MES").asInt() != month || codlo.empty() || codlo.starts_with("99")) continue;
    auto& [e, l, p] = out[{codlo, rows.value("CFPRO").asText(), rows.value("CATEC").asText()}];
    e += rows.value("VADEM_ACUMULADO").asCurrency();
    l += rows.value("LIQ_ACUMULADO").asCurrency();
    p += rows.value("VAPAG_ACUMULADO").asCurrency();
  }
  std::erase_if(out, [](const auto& kv) { return kv.second == decltype(kv.second){}; });
  return out;
}

// CODRE -> the revenue of the months up to `month` in the file, read by the test itself.
std::map<std::string, text::Currency> fileRevenue(const fs::path& summary, int month) {
  dataset::Dataset rows;
  dataset::loadFromFile(rows, summary);
  std::map<std::string, text::Currency> out;
  for (rows.first(); !rows.eof(); rows.next()) {
    std::string codre = rows.value("CODRE").asText();
    if (rows.value("MES").asInt() > month || codre.empty() || codre.starts_with("9999") ||
        codre.starts_with("1723"))
      continue;
    out[codre] += rows.value("VAREC").asCurrency();
  }
  std::erase_if(out, [](const auto& kv) { return kv.second == text::Currency{}; });
  return out;
}

// CODRE -> the entity's revenue booked at the city hall up to a day.
std::map<std::string, text::Currency> bookRevenue(db::Connection& cityHall, const text::Date& day) {
  std::map<std::string, text::Currency> out;
  for (db::ResultSet rs = cityHall.query(
           "SELECT D.CODRE, SUM(R.VAREC) FROM RECEIT R JOIN RECDIS D ON D.FICHA = R.FICHA WHERE "
           "D.EMPRESA IN (SELECT EMPRESA FROM CONFIG) AND D.CODRE NOT STARTING WITH '9999' AND "
           "R.DTLAN <= ? GROUP BY 1 HAVING SUM(R.VAREC) <> 0",
           {day});
       rs.next();)
    out[rs[0].asText()] = rs[1].asCurrency();
  return out;
}

// (entity line, amount) of the amendment lines of kind 1 or 6 and over whose decree is dated up to
// the month's end, read by the test itself.
std::multiset<std::pair<std::int64_t, std::string>> fileAmendments(const fs::path& files,
                                                                   int month) {
  dataset::Dataset decrees, lines;
  dataset::loadFromFile(decrees, files / "DECRETO.XML");
  dataset::loadFromFile(lines, files / "INCORPAD.XML");
  const text::Date end{2018, month, text::Date::daysInMonth(2018, month)};
  std::multiset<std::pair<std::int64_t, std::string>> out;
  for (lines.first(); !lines.eof(); lines.next()) {
    const std::int64_t ie = lines.value("IE").asInt();
    if (lines.value("CATEC").asText().empty() || (ie != 1 && ie < 6)) continue;
    if (!decrees.locate("DECRETO", {lines.value("DECRETO")}) ||
        decrees.value("DTLAN").asDate() > end)
      continue;
    out.emplace(lines.value("NLANC").asInt(), lines.value("VALOR").asCurrency().toString(2));
  }
  return out;
}

// (entity line, amount) of the amendments incorporated for the entity.
std::multiset<std::pair<std::int64_t, std::string>> bookAmendments(db::Connection& cityHall) {
  std::multiset<std::pair<std::int64_t, std::string>> out;
  for (db::ResultSet rs = cityHall.query(
           "SELECT A.DESALD_INCORPA, A.VALOR FROM DESALD A JOIN DESDIS D ON D.FICHA = A.FICHA "
           "WHERE D.EMPRESA IN (SELECT EMPRESA FROM CONFIG) AND A.DESALD_INCORPA IS NOT NULL");
       rs.next();)
    out.emplace(rs[0].asInt(), rs[1].asCurrency().toString(2));
  return out;
}

// The city hall's situation of the entity's budget allocations at a day.
Situations bookSituations(db::Connection& cityHall, const text::Date& day) {
  Situations out;
  for (db::ResultSet rs = cityHall.query(
           "SELECT D.CODLO, D.CFPRO, P.CATEC, SUM(A.VADEM), SUM(A.VALIQ), SUM(A.VAPAG) FROM "
           "CALCULA_SITUACAO(?) A JOIN DESPES P ON P.PKEMP = A.PKEMP JOIN DESDIS D ON D.FICHA = "
           "P.FICHA WHERE D.EMPRESA IN (SELECT EMPRESA FROM CONFIG) AND D.CODLO NOT STARTING "
           "WITH '99' GROUP BY 1, 2, 3 HAVING SUM(A.VADEM) <> 0 OR SUM(A.VALIQ) <> 0 OR "
           "SUM(A.VAPAG) <> 0",
           {day});
       rs.next();)
    out[{rs[0].asText(), rs[1].asText(), rs[2].asText()}] = {rs[3].asCurrency(), rs[4].asCurrency(),
                                                             rs[5].asCurrency()};
  return out;
}

// Each month's budget rows, revenue and decree amendments are booked on the allocations they
// match, the earlier months' commitments annulled: per unit, programme and category the city
// hall's situation equals the file at every month's end, each amendment line is written once with
// its amount; the city hall's own books stay as they were, and a re-run changes nothing.
TEST_F(IncorporarCli, TheMonthsBudgetRowsAndRevenueEqualTheFile) {
  start();
  const char* ownRows =
      "SELECT P.PKEMP, P.VADEM, P.DATAE FROM DESPES P JOIN DESDIS D ON D.FICHA = P.FICHA WHERE "
      "D.EMPRESA NOT IN (SELECT EMPRESA FROM CONFIG) ORDER BY P.PKEMP";
  auto own = [ownRows](db::Connection& conn) {
    std::vector<std::string> rows;
    for (db::ResultSet rs = conn.query(ownRows); rs.next();)
      rows.push_back(rs[0].asText() + " " + rs[1].asText() + " " + rs[2].asText());
    return rows;
  };
  const std::vector<std::string> before = own(*db_);
  release();
  const std::string files = fileSetFolder();
  const fs::path summary = folder / "arquivos" / "INCORPA.XML";
  ASSERT_FALSE(fileSituations(summary, 3).empty());
  ASSERT_FALSE(fileRevenue(summary, 1).empty());
  ASSERT_FALSE(fileAmendments(folder / "arquivos", 3).empty());

  // Months 1 to 3 in order, then month 3 again.
  for (int month : {1, 2, 3, 3}) {
    Result done = cli("--sim incorporar --pasta '" + files + "' --mes " + std::to_string(month));
    ASSERT_EQ(done.status, 0) << done.out;
    EXPECT_EQ(done.out.find("Ficha não encontrada"), std::string::npos) << done.out;
    db::Connection cityHall(clientLibrary(), embedded(yearlyDatabaseFile()));
    for (int m = 1; m <= month; ++m) {
      const text::Date end{2018, m, text::Date::daysInMonth(2018, m)};
      EXPECT_EQ(bookSituations(cityHall, end), fileSituations(summary, m))
          << "mês " << m << " depois do mês " << month;
      EXPECT_EQ(bookRevenue(cityHall, end), fileRevenue(summary, m))
          << "receita do mês " << m << " depois do mês " << month;
    }
    EXPECT_EQ(bookAmendments(cityHall), fileAmendments(folder / "arquivos", month))
        << "alterações depois do mês " << month;
    EXPECT_EQ(own(cityHall), before);
  }
}

TEST_F(IncorporarCli, IncorporatesTheMonthAndRefusesBadInput) {
  start();
  setVersion(folder / "arquivos" / "INCORPVER.XML", "8.21.25.4");
  release();
  std::string files = fileSetFolder();
  Result done = cli("--sim incorporar --pasta '" + files + "' --mes 2");
  EXPECT_EQ(done.status, 0) << done.out;
  EXPECT_NE(done.out.find("Versão na entidade: 8.21.25.4"), std::string::npos) << done.out;
  EXPECT_NE(done.out.find("[Atenção] FIM DA INCORPORAÇÃO DO MES DE \"Fevereiro\"."),
            std::string::npos)
      << done.out;

  Result otherVersion = cli("--nao incorporar --pasta '" + files + "' --mes 2");
  EXPECT_EQ(otherVersion.status, 1);
  EXPECT_NE(otherVersion.out.find("[Atenção] Arquivo não foi encontrado no caminho \"\"!"),
            std::string::npos)
      << otherVersion.out;

  Result noFiles = cli("--sim incorporar --pasta '" + (folder / "vazia").string() + "'");
  EXPECT_EQ(noFiles.status, 1);
  EXPECT_NE(noFiles.out.find("[Atenção] Arquivo não foi encontrado no caminho \"" +
                             (folder / "vazia").string() + "\"!"),
            std::string::npos)
      << noFiles.out;

  {
    db::Connection cityHall(clientLibrary(), embedded(yearlyDatabaseFile()));
    cityHall.execute("UPDATE CONFIG SET CONTA = '9999-9'");
  }
  fs::path reports = folder / "relatorios";
  Result problems = cli("--sim incorporar --pasta '" + files + "' --mes 1 --relatorios '" +
                        reports.string() + "'");
  EXPECT_EQ(problems.status, 1);
  EXPECT_NE(problems.out.find("relatório: " + (reports / "Problemas_detectados.pdf").string()),
            std::string::npos)
      << problems.out;
  EXPECT_GT(fs::file_size(reports / "Problemas_detectados.pdf"), 0u);

  Result badMonth = cli("--sim incorporar --pasta '" + files + "' --mes 13");
  EXPECT_EQ(badMonth.status, 2);
  EXPECT_NE(badMonth.out.find("uso: incorpora-cli incorporar"), std::string::npos);
}

// The journal of the month and of the months before it is booked, the verification screen
// prints its verdict, and desincorporar undoes the month.
TEST_F(IncorporarCli, BooksTheJournalShowsTheVerdictAndUndoes) {
  start();
  release();
  std::string files = fileSetFolder();
  Result done = cli("--sim incorporar --pasta '" + files + "' --mes 2");
  ASSERT_EQ(done.status, 0) << done.out;
  std::size_t shown = done.out.find("<FrmChekInc>");
  ASSERT_NE(shown, std::string::npos) << done.out;
  std::size_t verdict = done.out.find("entre o arquivo e a prefeitura", shown);
  EXPECT_NE(verdict, std::string::npos) << done.out;
  EXPECT_LT(verdict, done.out.find("</FrmChekInc ok>")) << done.out;
  {
    db::Connection cityHall(clientLibrary(), embedded(yearlyDatabaseFile()));
    for (int month : {1, 2})
      EXPECT_TRUE(
          cityHall.queryOne("SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM "
                            "CONDIA_TCE WHERE EXTRACT(MONTH FROM DATAE) = ? AND UG IN "
                            "(SELECT EMPRESA FROM CONFIG))",
                            {month}))
          << "mês " << month;
  }
  Result undone = cli("--sim desincorporar --pasta '" + files + "' --mes 2");
  EXPECT_EQ(undone.status, 0) << undone.out;
  EXPECT_NE(undone.out.find("[Atenção] Desincorporação efetuada com sucesso!"), std::string::npos)
      << undone.out;
}

}  // namespace
}  // namespace incorpora::testing
