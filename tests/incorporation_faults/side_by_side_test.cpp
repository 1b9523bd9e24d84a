#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/shared_rows.h"
#include "platform/db/transaction.h"
#include "support/books_dump.h"
#include "support/firebird_server.h"
#include "support/process.h"
#include "support/test_database.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kAgency = 3;
constexpr int kFund = 4;

std::string describe(const ProcessResult& r) {
  return "status " + std::to_string(r.status) + ", sinal " + std::to_string(r.signal) + "\n" +
         r.out + r.err;
}

// Two entities of the demonstration, the agency and the fund, incorporated into one city hall
// served by a real Firebird server on loopback, each run in a process of its own as two
// operators would start them; their books are set beside those of the same runs one after the
// other.
class SideBySide : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = FirebirdServer::start(whyNot_);
    if (!server_) return;
    fs::remove_all(demo_);
    made_ = runProcess(
        {INCORPORA_CLI, "demo", demo_.string(), "--tamanho", "minimo", "--entidades", "3"});
    if (made_.status != 0) return;
    for (int company : {kAgency, kFund}) {
      fs::create_directories(files(company));
      generated_[company] = runProcess({INCORPORA_CLI, "--home", entityHome(company).string(),
                                        "--sim", "gerar", "--mes", "2", "--destino", files(company),
                                        "--relatorios", (demo_ / "gerados").string()});
    }
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    if (!server_ && ServerRequired()) FAIL() << "sem servidor Firebird: " << whyNot_;
    if (!server_) GTEST_SKIP() << "sem servidor Firebird: " << whyNot_;
    ASSERT_EQ(made_.status, 0) << describe(made_);
    for (const auto& [company, generated] : generated_)
      ASSERT_EQ(generated.status, 0) << company << ": " << describe(generated);
  }

  static fs::path entityHome(int company) {
    return demo_ / ("entidade-" + std::to_string(company));
  }
  static std::string files(int company) {
    return (demo_ / ("meses-" + std::to_string(company))).string() + "/";
  }

  // A copy of the demonstration's city hall as it was made, its settings pointing at the server.
  static fs::path cityHall(const std::string& name) {
    const fs::path home = demo_ / name;
    fs::remove_all(home);
    fs::copy(demo_ / "prefeitura", home, fs::copy_options::recursive);
    std::ofstream(home / "VELU.INI") << "[VELU]\nano=2018\nServidor=" << server_->host()
                                     << "\nSO_Servidor=LINUX\nCaminho_Base_Dados=" << home.string()
                                     << "/\nDLL=" << clientLibrary() << "\n";
    return home;
  }
  static std::unique_ptr<db::Connection> connect(const fs::path& home) {
    db::ConnectParams p;
    p.database = server_->address(home / "ARQ2018" / "VELU2018.FDB");
    p.password = FirebirdServer::kSysdbaPassword;
    return std::make_unique<db::Connection>(clientLibrary(), p);
  }

  // incorpora-cli incorporar of the entity's month, answering Yes, with reports of its own.
  static RunningProcess incorporate(const fs::path& home, int company, int month) {
    const fs::path reports = home / ("relatorios-" + std::to_string(company));
    fs::create_directories(reports);
    return startProcess(
        {INCORPORA_CLI, "--home", home.string(), "--sim", "incorporar", "--pasta", files(company),
         "--mes", std::to_string(month), "--relatorios", reports.string()},
        {"XDG_CONFIG_HOME=" + (demo_ / "pessoal").string()});
  }

  // Whether the entity's run of the month is booking: it has marked the month unfinished.
  static bool booking(db::Connection& db, int company, int month) {
    if (!db.queryOne("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'INCORPORACAO_MES'"))
      return false;
    return db
        .queryOne("SELECT 1 FROM INCORPORACAO_MES WHERE EMPRESA = ? AND MES = ? AND SITUACAO = 'I'",
                  {company, month})
        .has_value();
  }

  // Both entities' month at once; with `afterMark` the second starts once the first is booking,
  // which makes the two runs overlap for certain.
  void sideBySide(const fs::path& home, int first, int second, int month, bool afterMark) {
    RunningProcess one = incorporate(home, first, month);
    if (afterMark) {
      auto db = connect(home);
      while (!booking(*db, first, month) && !processEnded(one))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      EXPECT_FALSE(processEnded(one)) << "a primeira terminou antes de a segunda começar";
    }
    RunningProcess other = incorporate(home, second, month);
    for (const auto& [company, process] : {std::pair{first, one}, std::pair{second, other}}) {
      ProcessResult done = finishProcess(process);
      EXPECT_EQ(done.status, 0) << "entidade " << company << ", mês " << month << ": "
                                << describe(done);
      EXPECT_NE(done.out.find("FIM DA INCORPORAÇÃO"), std::string::npos) << describe(done);
    }
  }

  static inline std::unique_ptr<FirebirdServer> server_;
  static inline std::string whyNot_;
  static inline const fs::path demo_ = scratchDir() / "lado-a-lado";
  static inline ProcessResult made_;
  static inline std::map<int, ProcessResult> generated_;
};

// Months 1 and 2 of both, in two rounds that change which starts first: every run finishes and
// the books are those of the runs one after the other, generated keys aside.
TEST_F(SideBySide, TwoEntitiesIncorporatedAtOnceBookWhatTheyBookOneAfterTheOther) {
  const fs::path alone = cityHall("seguidas");
  for (int month : {1, 2})
    for (int company : {kAgency, kFund}) {
      ProcessResult done = finishProcess(incorporate(alone, company, month));
      ASSERT_EQ(done.status, 0) << "entidade " << company << ", mês " << month << ": "
                                << describe(done);
    }
  const BooksDump expected = dumpBooks(*connect(alone));

  const std::pair<int, int> rounds[] = {{kAgency, kFund}, {kFund, kAgency}};
  for (const auto& [first, second] : rounds) {
    SCOPED_TRACE("primeira: entidade " + std::to_string(first));
    const fs::path together = cityHall("juntas-" + std::to_string(first));
    sideBySide(together, first, second, 1, false);
    sideBySide(together, first, second, 2, true);
    EXPECT_EQ(dumpDifferences(expected, dumpBooks(*connect(together))), "");
  }
}

// Another run is creating decree 304, the one the fund's January books an amendment under: the
// fund's run waits for that step to end and books under that decree, as it would had the decree
// been there before, instead of writing it a second time or failing on its key.
TEST_F(SideBySide, ARunWaitsForAnotherRunCreatingTheSameDecreeAndBooksUnderIt) {
  const fs::path alone = cityHall("sozinha");
  ASSERT_EQ(finishProcess(incorporate(alone, kFund, 1)).status, 0);
  const BooksDump expected = dumpBooks(*connect(alone));

  const fs::path home = cityHall("decreto");
  auto other = connect(home);
  PrepareSharedRegisters(*other);
  const db::Value otherId = (*other->queryOne("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"))[0];
  RunningProcess fund;
  {
    db::Transaction creating(*other);
    LockSharedRegisters(*other);
    other->execute(
        "INSERT INTO CADDECRETO (DECRETO, DECRETONUM, DECRETOTIPO, DTLAN, HISTORICO, LEI, DTLEI) "
        "SELECT MAX(DECRETO) + 1, 304, 'S', '2018-01-26', 'DECRETO 304', 'LEI 1003', "
        "'2018-01-26' FROM CADDECRETO");
    fund = incorporate(home, kFund, 1);
    // The run meets the step: at the lock, or at the decree's key were there no lock.
    auto watcher = connect(home);
    while (!processEnded(fund) &&
           !watcher->queryOne(
               "SELECT 1 FROM MON$STATEMENTS WHERE MON$STATE = 1 AND MON$ATTACHMENT_ID NOT IN "
               "(CURRENT_CONNECTION, ?) AND (MON$SQL_TEXT CONTAINING 'UPDATE TRAVA_INCORPORACAO' "
               "OR MON$SQL_TEXT CONTAINING 'INSERT INTO CADDECRETO')",
               {otherId}))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(processEnded(fund)) << describe(finishProcess(fund));
    creating.commit();
  }
  ProcessResult done = finishProcess(fund);
  EXPECT_EQ(done.status, 0) << describe(done);
  EXPECT_EQ(dumpDifferences(expected, dumpBooks(*other)), "");
}

}  // namespace
}  // namespace incorpora::testing
