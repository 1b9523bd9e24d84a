/*
 * Runs two generations of month 3 against one database served by a real Firebird server: the first
 * in this process through the form, the second as a separate CLI process started from inside the
 * first run. The suite starts the server once and skips or fails when it cannot. The second run
 * must exit with status 1 and the "another generation" warning and write nothing. Afterwards a
 * lone CLI run must produce byte-identical files, showing the first run was undisturbed and
 * released its claim.
 */
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "app/startup.h"
#include "app/tdm.h"
#include "generator/frm_gera_arquivo.h"
#include "support/entity_database.h"
#include "support/firebird_server.h"
#include "support/installation_fixture.h"
#include "support/process.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Two generation runs on one entity database served by a real Firebird server on loopback, each
// in a process of its own, as two operators would start them.
class ConcurrentRuns : public InstallationTest {
 protected:
  // One server for the whole suite; when it cannot start, server_ stays null and whyNot_ holds the
  // reason.
  static void SetUpTestSuite() { server_ = FirebirdServer::start(whyNot_); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override {
    InstallationTest::SetUp();
    // ServerRequired() turns a missing server into a failure instead of a skip.
    if (!server_ && ServerRequired()) FAIL() << "sem servidor Firebird: " << whyNot_;
    if (!server_) GTEST_SKIP() << "sem servidor Firebird: " << whyNot_;
    // The databases are created and their connections closed at once, so only the runs under test
    // hold them.
    useYearlyDatabase(freshEntityDatabase()).reset();
    createChartDatabase().reset();
    writeIni("ano=2018\nServidor=" + server_->host() + "\nSO_Servidor=LINUX\nCaminho_Base_Dados=" +
             dataFolder() + "\nDLL=" + clientLibrary() + "\n");
  }
  // Creates the folder and returns it with a trailing slash, because the generator appends file
  // names to the path as typed.
  std::string target(const std::string& name) {
    fs::create_directories(folder / name);
    return (folder / name).string() + "/";
  }

  static std::unique_ptr<FirebirdServer> server_;
  static std::string whyNot_;
};

std::unique_ptr<FirebirdServer> ConcurrentRuns::server_;
std::string ConcurrentRuns::whyNot_;

TEST_F(ConcurrentRuns, ASecondRunIsRefusedAtOnceAndTheFirstFinishesUntouched) {
  auto dm = app::CreateDataModule(application());
  // Creating the data module must show no message; the first one is printed if it does.
  ASSERT_TRUE(ui.messages().empty()) << ui.lines().front() << "\n" << ui.messages().front().detail;
  // The connection must go through the server host, so the claim is visible to the other process.
  ASSERT_TRUE(dm->Conexao.Params.database.starts_with(server_->host() + ":"));

  // Answers "nao" to the receipt question that follows a successful run.
  ui = ui::ScriptedUi({"nao"});
  generator::TFrmGeraArquivo first(*dm, ui);
  first.FormShow();
  // Zero-based index: 2 is March, the month the CLI run also asks for.
  first.combomes.Select(2);
  first.ComboBox1 = target("primeira");
  // The first run holds the database once its wait form shows: the second starts then.
  ProcessResult second;
  // Fires on the first process-events call, when the wait form shows; runProcess waits for the
  // CLI, so the second run finishes inside the first.
  ui.onProcessEvents([&](int n) {
    if (n == 1)
      second = runProcess({INCORPORA_CLI, "--home", folder.string(), "gerar", "--mes", "3",
                           "--destino", target("segunda")});
  });
  first.btngerarClick();

  EXPECT_EQ(second.status, 1) << second.out << second.err;
  EXPECT_EQ(second.out,
            "[Atenção] Outra geração do arquivo de incorporação está em andamento nesta base de "
            "dados. Aguarde o término dela e tente novamente.\n");
  EXPECT_TRUE(fs::is_empty(folder / "segunda"));
  ASSERT_TRUE(first.Generated) << ui.lines().front();

  // The first run's set is the one a run alone writes.
  ProcessResult alone = runProcess({INCORPORA_CLI, "--home", folder.string(), "gerar", "--mes", "3",
                                    "--destino", target("sozinha")});
  ASSERT_EQ(alone.status, 0) << alone.out << alone.err;
  for (const char* name : {"INCORPA.XML", "INCORPAD.XML", "INCORPAE.XML", "DECRETO.XML"})
    EXPECT_EQ(bytesOf(folder / "primeira" / name), bytesOf(folder / "sozinha" / name)) << name;
}

}  // namespace
}  // namespace incorpora::testing
