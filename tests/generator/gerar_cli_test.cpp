/*
 * Runs the incorpora-cli program's gerar command as a separate process against a prepared
 * installation folder, then checks its exit status, its output streams and the files it leaves on
 * disk. SetUp builds the yearly and chart databases and the ini, and reads an entity code before
 * closing its own connection. gerar assembles the command line in a fixed order. out returns the
 * target folder and creates it only when asked, so the error cases can show that nothing was
 * written.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "support/entity_database.h"
#include "support/installation_fixture.h"
#include "support/process.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;

// incorpora-cli gerar at an entity's installation, run as the program it is.
class GerarCli : public InstallationTest {
 protected:
  void SetUp() override {
    InstallationTest::SetUp();
    db_ = useYearlyDatabase(freshEntityDatabase());
    createChartDatabase();
    writeIni(standardIni());
    // MIN(EMPRESA) over DESDIS picks one entity code that has allocations; the naming test passes
    // this code and expects it to be accepted.
    entity_ = (*db_->queryOne("SELECT MIN(EMPRESA) FROM DESDIS"))[0].asText();
    // Released here, before any gerar call starts the program against the same database file.
    db_.reset();
  }
  ProcessResult gerar(const std::vector<std::string>& args,
                      const std::vector<std::string>& answers = {}) {
    // Global options come first: --home, then any answer flags such as --sim. The subcommand and
    // its own arguments follow.
    std::vector<std::string> argv{INCORPORA_CLI, "--home", folder.string()};
    argv.insert(argv.end(), answers.begin(), answers.end());
    argv.push_back("gerar");
    argv.insert(argv.end(), args.begin(), args.end());
    // Always appended last. The first test expects this folder to stay absent when no receipt is
    // printed.
    argv.insert(argv.end(), {"--relatorios", (folder / "relatorios").string()});
    return runProcess(argv);
  }
  // The target folder, made when made is true.
  std::string out(bool made = true) const {
    // Cases that pass made=false leave the folder absent, so a later check can prove the program
    // created nothing there.
    if (made) fs::create_directories(folder / "saida");
    return (folder / "saida").string();
  }

  std::unique_ptr<db::Connection> db_;
  std::string entity_;
};

TEST_F(GerarCli, WithoutAnswersTheReceiptQuestionTakesItsDefaultAndTheRunFinishes) {
  ProcessResult r = gerar({"--mes", "3", "--destino", out()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("[Confirma?] Arquivos de \"Março\" foram gerados com sucesso! Imprimir "
                       "comprovante de entrega! -> não\n"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(fs::exists(folder / "saida" / "INCORPA.XML")) << "--destino is a folder";
  // Catches a destination joined to the file name without a separator.
  EXPECT_FALSE(fs::exists(folder / "saidaINCORPA.XML"));
  EXPECT_FALSE(fs::exists(folder / "relatorios")) << "no receipt was asked for";

  // --sim, given before the subcommand, turns the receipt question's answer from "não" to "sim".
  ProcessResult yes = gerar({"--mes", "1", "--destino", out()}, {"--sim"});
  EXPECT_EQ(yes.status, 0) << yes.out << yes.err;
  EXPECT_NE(yes.out.find("entrega! -> sim\n"), std::string::npos) << yes.out;
}

TEST_F(GerarCli, TheOnlyEntityOfTheDatabaseCanBeNamed) {
  ProcessResult r = gerar({"--mes", "1", "--entidade", entity_, "--destino", out()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(fs::exists(folder / "saida" / "INCORPA.XML"));
  ProcessResult other = gerar({"--mes", "1", "--entidade", "99", "--destino", out()});
  EXPECT_EQ(other.status, 2);
  EXPECT_EQ(other.err, "erro: a entidade 99 não tem fichas nesta base\n");
}

TEST_F(GerarCli, BadArgumentsSayWhatIsWrongAndWriteNothing) {
  auto db = std::make_unique<db::Connection>(clientLibrary(), embedded(yearlyDatabaseFile()));
  // Cash-book entries after March are removed, so the latest month offered is 03 and month 5 falls
  // outside the range.
  db->execute("DELETE FROM ORDCAI WHERE EXTRACT(MONTH FROM DTLAN) > 3");
  db.reset();
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--mes", "marco", "--destino", out(false)},
       "erro: mês inválido \"marco\": informe o número do mês, de 1 a 12\n"},
      {{"--mes", "13", "--destino", out(false)},
       "erro: mês inválido \"13\": informe o número do mês, de 1 a 12\n"},
      {{"--mes", "3"}, "erro: informe a pasta de destino (--destino)\n"},
      {{"--mes", "5", "--destino", out(false)},
       "erro: o mês 5 não pode ser escolhido: os meses oferecidos vão até o último mês do livro "
       "caixa: 01 - Janeiro a 03 - Março\n"},
  };
  for (const Case& c : cases) {
    // args[1] is the --mes value in every case, so it labels each failure.
    SCOPED_TRACE(c.args[1]);
    ProcessResult r = gerar(c.args);
    EXPECT_EQ(r.status, 2) << r.out;
    // The prefix check allows the message to continue past the text shown.
    EXPECT_TRUE(r.err.starts_with(c.error)) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(folder / "saida")) << "nothing was written";
  }
}

}  // namespace
}  // namespace incorpora::testing
