/*
 * Runs incorporations against one Firebird server that the whole suite shares. It is started once
 * in SetUpTestSuite; when it cannot start, each test is skipped, or fails when ServerRequired().
 * Each test saves the untouched database as "inicial" and points the settings at the server.
 * booksOfARunAlone builds the reference books: it switches to embedded mode, replays the months
 * from "inicial", then puts the served file back and points at the server again. The tests compare
 * runs made through the server with those books, check that a run of an already claimed entity is
 * refused, and check what a server stopped mid-run leaves behind.
 */
#include <string>

#include <gtest/gtest.h>

#include "app/startup.h"
#include "common/row_claim.h"
#include "incorporation/run/booked_stages.h"
#include "incorporation_faults/run_fixture.h"
#include "support/firebird_server.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;

// The city hall's database served by a real Firebird server on loopback, as in production.
class ServerRun : public RunTest {
 protected:
  // When start returns null, whyNot_ holds the reason, which SetUp reports.
  static void SetUpTestSuite() { server_ = FirebirdServer::start(whyNot_); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override {
    RunTest::SetUp();
    // Failing comes first, so a missing server is an error when ServerRequired() and only a skip
    // otherwise.
    if (!server_ && ServerRequired()) FAIL() << "sem servidor Firebird: " << whyNot_;
    if (!server_) GTEST_SKIP() << "sem servidor Firebird: " << whyNot_;
    // Saved before any run and before switching to the server, so "inicial" is the database as the
    // test began.
    save("inicial");
    useServer();
  }
  // Releasing the form and then its data module before the base teardown closes the attachment to
  // the server first.
  void TearDown() override {
    form_.reset();
    dm_.reset();
    RunTest::TearDown();
  }

  // The run then connects to the server's host with Caminho_Base_Dados as the file path, instead
  // of opening the file embedded.
  void useServer() const {
    writeIni("ano=2018\nServidor=" + server_->host() +
             "\nSO_Servidor=LINUX\nCaminho_Base_Dados=" + dataFolder() +
             "\nDLL=" + clientLibrary() + "\nUnidade_A=" + (folder / "disquete").string() + "\n");
  }
  void useEmbedded() const {
    writeIni(standardIni() + "Unidade_A=" + (folder / "disquete").string() + "\n");
  }

  // The books through the server, which holds the database file.
  BooksDump booksOnServer() const {
    db::ConnectParams p;
    p.database = server_->address(yearlyDatabaseFile());
    p.password = FirebirdServer::kSysdbaPassword;
    db::Connection cityHall(clientLibrary(), p);
    return dumpBooks(cityHall);
  }

  // The books a run of the month alone writes, from the database as the test began.
  BooksDump booksOfARunAlone(int month) {
    // The served file is kept as depois.fdb because restore replaces it. Once the replay is done
    // it is copied back and the settings point at the server again. For example, month 2 replays
    // months 1 and 2 from "inicial".
    fs::copy_file(yearlyDatabaseFile(), folder / "depois.fdb",
                  fs::copy_options::overwrite_existing);
    restore("inicial");
    useEmbedded();
    // A failed replay is only recorded, so the served file is still put back afterwards.
    for (int m = 1; m <= month; ++m) EXPECT_EQ(run("incorporar", m).status, 0);
    BooksDump alone = books();
    fs::copy_file(folder / "depois.fdb", yearlyDatabaseFile(),
                  fs::copy_options::overwrite_existing);
    useServer();
    return alone;
  }

  static std::unique_ptr<FirebirdServer> server_;
  static std::string whyNot_;
};

// Ends with a newline, because the second test compares the whole output to this text.
const std::string kBusy =
    "[Atenção] Outra incorporação ou desincorporação desta entidade está em andamento. Aguarde o "
    "término dela e tente novamente.\n";

std::unique_ptr<FirebirdServer> ServerRun::server_;
std::string ServerRun::whyNot_;

TEST_F(ServerRun, AMonthOverTheServerBooksWhatTheEmbeddedRunBooks) {
  for (int month = 1; month <= 2; ++month) {
    ProcessResult done = run("incorporar", month);
    ASSERT_EQ(done.status, 0) << describe(done);
    EXPECT_NE(done.out.find("FIM DA INCORPORAÇÃO"), std::string::npos) << describe(done);
  }
  BooksDump served = booksOnServer();
  EXPECT_EQ(dumpDifferences(booksOfARunAlone(2), served), "");
}

// Checks the database path begins with "host:", which proves the form really goes through the
// server. On the form's first event pump a second CLI run of month 1 starts while the form's run
// is under way. It must be refused with exactly kBusy, and the books must equal those of a single
// run.
TEST_F(ServerRun, ASecondIncorporationOfTheEntityIsRefusedAtOnceAndChangesNothing) {
  openForm(1);
  ASSERT_TRUE(dm_->Conexao.Params.database.starts_with(server_->host() + ":"));
  ProcessResult second;
  ui.onProcessEvents([&](int n) {
    if (n == 1) second = run("incorporar", 1);
  });
  incorporate();
  ASSERT_TRUE(form_->Incorporated) << shown();
  EXPECT_EQ(second.status, 1) << describe(second);
  EXPECT_EQ(second.out, kBusy) << describe(second);
  // The form's attachment is dropped before the books are read and booksOfARunAlone copies the
  // database file.
  form_.reset();
  dm_.reset();
  BooksDump served = booksOnServer();
  EXPECT_EQ(dumpDifferences(booksOfARunAlone(1), served), "");
}

// Another process holds the entity's claim (a run of it is going): neither an incorporation nor
// a de-incorporation of the entity starts, and the books stay as they were.
TEST_F(ServerRun, WhileTheEntityIsClaimedNoRunOfItStarts) {
  ASSERT_EQ(run("incorporar", 1).status, 0);
  const BooksDump before = booksOnServer();
  db::ConnectParams p;
  p.database = server_->address(yearlyDatabaseFile());
  p.password = FirebirdServer::kSysdbaPassword;
  // The claim is held by this test's own attachment for the rest of the test, so both commands in
  // the loop meet it.
  auto claim = RowClaim::take(clientLibrary(), p, "TRAVA_INCORPORACAO", 2);
  ASSERT_TRUE(claim);
  for (const char* command : {"incorporar", "desincorporar"}) {
    ProcessResult refused = run(command, 1);
    EXPECT_EQ(refused.status, 1) << describe(refused);
    EXPECT_NE(refused.out.find(kBusy), std::string::npos) << describe(refused);
    EXPECT_EQ(dumpDifferences(before, booksOnServer()), "") << command;
  }
}

// The server is stopped on the form's fifth event pump, in the middle of the run. The form must
// not count the month as incorporated and must show the connection error and the retry message.
// After a restart, a CLI run of month 1 must book what a run alone books.
TEST_F(ServerRun, TheServerStoppedInARunGivesAClearMessageAndARerunTheRightBooks) {
  openForm(1);
  ASSERT_TRUE(dm_->Conexao.Params.database.starts_with(server_->host() + ":"));
  ui.onProcessEvents([&](int n) {
    if (n == 5) server_->stop();
  });
  incorporate();
  EXPECT_FALSE(form_->Incorporated);
  std::string messages = shown();
  EXPECT_EQ(messages.find("FIM DA INCORPORAÇÃO"), std::string::npos) << messages;
  EXPECT_NE(messages.find("[INCORPORAÇÃO CANCELADA!] O seguinte erro ocorreu:Error reading data "
                          "from the connection."),
            std::string::npos)
      << messages;
  EXPECT_NE(messages.find("FALHA DE CONEXÃO. TENTE NOVAMENTE!!"), std::string::npos) << messages;
  form_.reset();
  dm_.reset();

  // restart fills `why` when it fails, and the assertion shows it.
  std::string why;
  ASSERT_TRUE(server_->restart(why)) << why;
  ProcessResult again = run("incorporar", 1);
  ASSERT_EQ(again.status, 0) << describe(again);
  BooksDump served = booksOnServer();
  EXPECT_EQ(dumpDifferences(booksOfARunAlone(1), served), "");
}

}  // namespace
}  // namespace incorpora::testing
