/*
 * Builds, once for the whole suite, a demonstration of minimal size with a city hall and three
 * further entities by running the command line's demo command, then checks it through the same
 * executable and the databases it left. Each command runs as its own process, with --home naming
 * the installation. The tests open a database through books() only between commands and read its
 * rows as text with rows(). The second test incorporates January for entities 3 and 4 and then
 * reads the city hall's standing, so it changes the shared demo.
 */
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/month_marks.h"
#include "support/oracles.h"
#include "support/process.h"
#include "support/test_database.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;

// The demonstration with three entities (the city council and two more), at the smallest size,
// driven through the command line.
class DemoEntities : public ::testing::Test {
 protected:
  // Any earlier demo is removed so the command starts empty; the result is kept in made, and each
  // test asserts its status first.
  static void SetUpTestSuite() {
    fs::remove_all(demo);
    made = runProcess(
        {INCORPORA_CLI, "demo", demo.string(), "--tamanho", "minimo", "--entidades", "3"});
  }
  ProcessResult at(const fs::path& home, std::vector<std::string> arguments) {
    // --home and the installation go before the command's own arguments.
    arguments.insert(arguments.begin(), {INCORPORA_CLI, "--home", home.string()});
    return runProcess(arguments);
  }
  // Embedded databases are opened by one process at a time: the test holds none while the
  // commands run.
  static std::unique_ptr<db::Connection> books(const fs::path& home) {
    return std::make_unique<db::Connection>(clientLibrary(),
                                            embedded(home / "ARQ2018" / "VELU2018.FDB"));
  }
  // Each row becomes its values' texts in column order, so results compare with literal lists.
  static std::vector<std::vector<std::string>> rows(db::Connection& conn, const std::string& sql) {
    std::vector<std::vector<std::string>> all;
    for (db::ResultSet result = conn.query(sql); result.next();) {
      std::vector<std::string> texts;
      for (const db::Value& value : result.row().values()) texts.push_back(value.asText());
      all.push_back(texts);
    }
    return all;
  }

  // Shared by every test of the suite; cityHall is the prefeitura folder inside it.
  static inline const fs::path demo = scratchDir() / "demo-entidades";
  static inline const fs::path cityHall = demo / "prefeitura";
  static inline ProcessResult made;
};

TEST_F(DemoEntities, EachEntityHasItsFolderAndItsOwnCompanyUnitsAccountAndSupplier) {
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  // The first further entity's folder is plain entidade with company 2; the later ones carry their
  // company code as a suffix.
  const std::pair<const char*, int> entities[] = {
      {"entidade", 2}, {"entidade-3", 3}, {"entidade-4", 4}};
  for (const auto& [folder, company] : entities) {
    const fs::path home = demo / folder;
    for (const fs::path& file : {home / "VELU.INI", home / "ARQ2018" / "VELU2018.FDB",
                                 home / "TABDEF" / "TCE_PCASP.FDB"}) {
      EXPECT_TRUE(fs::exists(file)) << file;
    }
    EXPECT_NE(made.out.find(home.string()), std::string::npos) << made.out;
    // Each entity's own books name its company in CADCLI.
    EXPECT_EQ((*books(home)->queryOne("SELECT EMPRESA FROM CADCLI"))[0].asInt(), company);
  }
  EXPECT_FALSE(fs::exists(demo / "entidade-5"));

  auto city = books(cityHall);
  EXPECT_EQ(rows(*city, "SELECT EMPRESA FROM TABEMPRESA ORDER BY EMPRESA"),
            (std::vector<std::vector<std::string>>{{"1"}, {"2"}, {"3"}, {"4"}}));
  EXPECT_TRUE(
      rows(*city, "SELECT CODLO FROM DESDIS GROUP BY CODLO HAVING COUNT(DISTINCT EMPRESA) > 1")
          .empty())
      << "a unit holds allocations of two entities";
  // One settings row per entity, each on a unit of its own allocations, an account of its own
  // and the supplier named after it.
  auto settings = rows(*city,
                       "SELECT C.EMPRESA, COUNT(DISTINCT D.EMPRESA), MAX(D.EMPRESA), "
                       "MAX(B.EMPRESA), MAX(F.NOME) FROM CONFIG C "
                       "JOIN DESDIS D ON D.CODLO = C.CODLO "
                       "JOIN DESCON B ON B.CONTA = C.CONTA "
                       "JOIN DESFOR F ON F.CODIF = C.CODIF "
                       "GROUP BY C.EMPRESA ORDER BY C.EMPRESA");
  // Rows are ordered by company, so row i matches entities[i], companies 2, 3 and 4.
  ASSERT_EQ(settings.size(), 3u);
  std::set<std::string> suppliers;
  for (std::size_t i = 0; i < settings.size(); ++i) {
    const auto& row = settings[i];
    const std::string company = std::to_string(entities[i].second);
    // The supplier name is accepted as found here, then checked against the entity's own CADCLI,
    // and the set requires the three names to differ.
    EXPECT_EQ(row, (std::vector<std::string>{company, "1", company, company, row[4]}));
    auto own = books(demo / entities[i].first);
    EXPECT_EQ((*own->queryOne("SELECT CLNT1 FROM CADCLI"))[0].asText(), row[4]);
    suppliers.insert(row[4]);
  }
  EXPECT_EQ(suppliers.size(), 3u);
}

// January of each further entity generated at its folder, incorporated at the city hall and
// verified, with the city hall's books holding the file's values.
TEST_F(DemoEntities, EachFurtherEntitysJanuaryIsIncorporatedAndVerified) {
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  for (int company : {3, 4}) {
    const std::string code = std::to_string(company);
    const fs::path home = demo / ("entidade-" + code);
    // Each entity's files go to a folder of their own; a trailing slash is added to the path the
    // commands receive.
    const fs::path files = demo / ("arquivos-" + code);
    fs::create_directories(files);
    const std::string folder = files.string() + "/";
    const std::string reports = (demo / "relatorios").string();
    ProcessResult generated =
        at(home, {"--sim", "gerar", "--mes", "1", "--destino", folder, "--relatorios", reports});
    ASSERT_EQ(generated.status, 0) << code << ":\n" << generated.out << generated.err;
    ProcessResult done = at(cityHall, {"--sim", "incorporar", "--pasta", folder, "--mes", "1",
                                       "--relatorios", reports});
    ASSERT_EQ(done.status, 0) << code << ":\n" << done.out << done.err;
    ProcessResult verified = at(cityHall, {"verificar", "--pasta", folder, "--mes", "1"});
    EXPECT_EQ(verified.status, 0) << code << ":\n" << verified.out << verified.err;
    // The city hall's books are compared with the entity's own at the end of January.
    oracles::Differences found = oracles::atMonthEnd(*books(cityHall), *books(home),
                                                     oracles::Entity{company, files, 2018}, 1);
    EXPECT_TRUE(found.empty()) << code << ":" << oracles::listed(found);
  }

  // Where each stands: the council not yet incorporated, the agency up to date, the fund with a
  // run of February left unfinished.
  MarkMonth(*books(cityHall), 4, 2, MonthState::Unfinished, "");
  // With entity 4's February marked unfinished, the report has three standings: company 2 never
  // incorporated, 3 up to date and 4 with February unfinished; the command is expected to exit
  // with 1.
  ProcessResult standing =
      at(cityHall, {"situacao", "--relatorios", (demo / "relatorios").string()});
  EXPECT_EQ(standing.status, 1) << standing.out << standing.err;
  for (const std::string& line :
       {std::string("| último mês incorporado: nenhum | terminou: sim | nada a comparar\n"),
        std::string("| último mês incorporado: Janeiro | terminou: sim | arquivos e livros "
                    "conferem\n"),
        std::string("| último mês incorporado: Janeiro | terminou: não (Fevereiro) | arquivos e "
                    "livros conferem\n")})
    EXPECT_NE(standing.out.find(line), std::string::npos) << line << "\n" << standing.out;
  // Each company code starts a line of its own in the report.
  for (const char* company : {"\n  2 ", "\n  3 ", "\n  4 "})
    EXPECT_NE(standing.out.find(company), std::string::npos) << company << standing.out;
}

}  // namespace
}  // namespace incorpora::testing
