/*
 * Checks the helpers that lift an entity's lock date in TABEMPRESA and put it back.
 * ReleaseEntityLock and ReleaseJournalLock clear the TRAVA or TRAVADIARIO column for the given
 * entity number and hand back the old date through the string argument. RestoreEntityLock and
 * RestoreJournalLock write that saved date back. The fixture opens the data module on a test
 * installation and reads the columns through its own connection. The process-wide statement
 * counters show how many rows the lock statements wrote.
 */
#include "common/entity_locks.h"

#include "platform/db/statement_counts.h"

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
    // Building the data module must not raise any message box.
    ASSERT_TRUE(ui.messages().empty());
  }
  std::string lock(const char* column) {
    auto row = db->queryOne(std::string("SELECT ") + column + " FROM TABEMPRESA WHERE EMPRESA = 2");
    // SQL NULL is turned into the text "null" so every case compares plain strings.
    return (*row)[0].isNull() ? "null" : (*row)[0].asText();
  }
  std::unique_ptr<db::Connection> db;
  std::unique_ptr<app::TDM> dm;
};

TEST_F(EntityLocksTest, ReleaseClearsTheLockAndRestorePutsItBack) {
  db->execute("UPDATE TABEMPRESA SET TRAVA = '2018-03-31', TRAVADIARIO = '2018-02-28'");
  std::string saved;
  ReleaseEntityLock(dm->Conexao.db(), "2", saved);
  // The saved date comes back in day/month/year text. The journal lock column is left as it was.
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
  // A date set after the lift that is later than the saved one is kept.
  RestoreEntityLock(dm->Conexao.db(), "2", saved);
  EXPECT_EQ(lock("TRAVA"), "2018-06-30");

  db->execute("UPDATE TABEMPRESA SET TRAVA = '2018-01-31' WHERE EMPRESA = 2");
  // A date set meanwhile that is earlier than the saved one is replaced by the saved date.
  RestoreEntityLock(dm->Conexao.db(), "2", saved);
  EXPECT_EQ(lock("TRAVA"), "2018-03-31");
}

TEST_F(EntityLocksTest, AnEntityWithoutALockIsLeftAlone) {
  std::string saved = "x";
  ReleaseEntityLock(dm->Conexao.db(), "2", saved);
  // With no lock, the saved string is emptied even though it held "x" before.
  EXPECT_EQ(saved, "");
  db->execute("UPDATE TABEMPRESA SET TRAVA = '2018-05-31' WHERE EMPRESA = 2");
  // An empty saved date leaves the column untouched.
  RestoreEntityLock(dm->Conexao.db(), "2", saved);
  EXPECT_EQ(lock("TRAVA"), "2018-05-31");
  EXPECT_TRUE(LockIsPerEntity());
}

// Rows the lock statements have written to TABEMPRESA so far in this process.
std::uint64_t lockRowsWritten() {
  std::uint64_t rows = 0;
  // The counters cover the whole process, so callers take a difference between two readings.
  for (const auto& [sql, tally] : db::statement_counts::snapshot())
    if (sql.starts_with("UPDATE TABEMPRESA SET TRAVA")) rows += tally.rows;
  return rows;
}

TEST_F(EntityLocksTest, ALiftThatChangesNothingWritesNothing) {
  struct Case {
    const char* name;
    const char* lock;       // TRAVA before the lift
    const char* meanwhile;  // TRAVA set between the lift and the restore
    std::uint64_t written;  // rows the lift and the restore write
    const char* after;
  };
  // The cases give 0 rows with no lock and 2 rows for a lift and a restore. When the saved date is
  // already back, only the lift writes, giving 1 row.
  const Case cases[] = {
      {"no lock", nullptr, nullptr, 0, "null"},
      {"a lock lifted and put back", "2018-03-31", nullptr, 2, "2018-03-31"},
      {"the saved date already back", "2018-03-31", "2018-03-31", 1, "2018-03-31"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written apart from the lock statements' own texts, which are the ones counted.
    const char* setLock = "UPDATE TABEMPRESA T SET T.TRAVA = ? WHERE T.EMPRESA = 2";
    db->execute(setLock, {c.lock ? db::Value(c.lock) : db::Value()});
    std::uint64_t before = lockRowsWritten();
    std::string saved;
    ReleaseEntityLock(dm->Conexao.db(), "2", saved);
    if (c.meanwhile) db->execute(setLock, {c.meanwhile});
    RestoreEntityLock(dm->Conexao.db(), "2", saved);
    EXPECT_EQ(lockRowsWritten() - before, c.written);
    EXPECT_EQ(lock("TRAVA"), c.after);
  }
}

TEST_F(EntityLocksTest, TheEntityNumberTravelsAsAValueNeverAsSql) {
  std::string saved;
  // An entity number that is not a plain number is rejected with invalid_argument.
  EXPECT_THROW(ReleaseEntityLock(dm->Conexao.db(), "2 OR 1=1", saved), std::invalid_argument);
}

}  // namespace
}  // namespace incorpora::testing
