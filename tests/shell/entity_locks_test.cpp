#include "common/entity_locks.h"

#include "app/startup.h"
#include "app/tdm.h"
#include "support/installation_fixture.h"

namespace incorpora::testing {
namespace {

class EntityLocksTest : public InstallationTest {
 protected:
  void SetUp() override {
    InstallationTest::SetUp();
    writeIni(standardIni());
    db = createYearlyDatabase();
    createChartDatabase();
    dm = app::CreateDataModule(application());
    ASSERT_TRUE(ui.messages().empty());
  }
  std::string lock(const char* column) {
    auto row = db->queryOne(std::string("SELECT ") + column + " FROM TABEMPRESA WHERE EMPRESA = 2");
    return (*row)[0].isNull() ? "null" : (*row)[0].asText();
  }
  std::unique_ptr<db::Connection> db;
  std::unique_ptr<app::TDM> dm;
};

TEST_F(EntityLocksTest, ReleaseClearsTheLockAndRestorePutsItBack) {
  db->execute("UPDATE TABEMPRESA SET TRAVA = '2018-03-31', TRAVADIARIO = '2018-02-28'");
  std::string saved;
  ReleaseEntityLock(dm->Conexao.db(), "2", saved);
  EXPECT_EQ(saved, "31/03/2018");
  EXPECT_EQ(lock("TRAVA"), "null");
  EXPECT_EQ(lock("TRAVADIARIO"), "2018-02-28");
  RestoreEntityLock(dm->Conexao.db(), "2", saved);
  EXPECT_EQ(lock("TRAVA"), "2018-03-31");

  std::string savedJournal;
  ReleaseJournalLock(dm->Conexao.db(), "2", savedJournal);
  EXPECT_EQ(savedJournal, "28/02/2018");
  EXPECT_EQ(lock("TRAVADIARIO"), "null");
  RestoreJournalLock(dm->Conexao.db(), "2", savedJournal);
  EXPECT_EQ(lock("TRAVADIARIO"), "2018-02-28");
  EXPECT_EQ(lock("TRAVA"), "2018-03-31");
}

TEST_F(EntityLocksTest, ALaterLockSetMeanwhileIsKept) {
  db->execute("UPDATE TABEMPRESA SET TRAVA = '2018-03-31' WHERE EMPRESA = 2");
  std::string saved;
  ReleaseEntityLock(dm->Conexao.db(), "2", saved);
  db->execute("UPDATE TABEMPRESA SET TRAVA = '2018-06-30' WHERE EMPRESA = 2");
  RestoreEntityLock(dm->Conexao.db(), "2", saved);
  EXPECT_EQ(lock("TRAVA"), "2018-06-30");

  db->execute("UPDATE TABEMPRESA SET TRAVA = '2018-01-31' WHERE EMPRESA = 2");
  RestoreEntityLock(dm->Conexao.db(), "2", saved);
  EXPECT_EQ(lock("TRAVA"), "2018-03-31");
}

TEST_F(EntityLocksTest, AnEntityWithoutALockIsLeftAlone) {
  std::string saved = "x";
  ReleaseEntityLock(dm->Conexao.db(), "2", saved);
  EXPECT_EQ(saved, "");
  db->execute("UPDATE TABEMPRESA SET TRAVA = '2018-05-31' WHERE EMPRESA = 2");
  RestoreEntityLock(dm->Conexao.db(), "2", saved);
  EXPECT_EQ(lock("TRAVA"), "2018-05-31");
  EXPECT_TRUE(LockIsPerEntity());
}

TEST_F(EntityLocksTest, TheEntityNumberTravelsAsAValueNeverAsSql) {
  std::string saved;
  EXPECT_THROW(ReleaseEntityLock(dm->Conexao.db(), "2 OR 1=1", saved), std::invalid_argument);
}

}  // namespace
}  // namespace incorpora::testing
