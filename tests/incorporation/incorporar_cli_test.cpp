#include <cstdio>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "incorporation/incorporation_fixture.h"
#include "incorporation/packet_edits.h"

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
