#include "common/shared_rows.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/catalogue.h"
#include "platform/db/transaction.h"
#include "support/accounting_database.h"
#include "support/test_database.h"
#include "support/update_conflict.h"

namespace incorpora::testing {
namespace {

std::string what(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

const std::string kUpdate =
    std::string(kRunningStatement) + " AND MON$SQL_TEXT STARTING WITH 'UPDATE T '";

// Runs of two entities meeting on the rows every run touches.
class SharedRows : public DatabaseTest {};

// The installation-wide locks, cleared at the end of every run: the run that waited for the
// other's change goes on once it is committed, where a plain statement fails with the conflict.
TEST_F(SharedRows, AStatementThatWaitedForAnotherRunsChangeIsRunAgain) {
  db().execute("CREATE TABLE T (ID INTEGER, TRAVA DATE)");
  db().execute("INSERT INTO T VALUES (1, NULL)");
  const std::string clear = "UPDATE T SET TRAVA = NULL";
  auto holding = [](db::Connection& other) { other.execute("UPDATE T SET TRAVA = CURRENT_DATE"); };

  std::exception_ptr plain = concurrentError(
      db(), holding, [&](db::Connection& run) { run.execute(clear); }, kUpdate);
  ASSERT_TRUE(plain);
  EXPECT_NE(what(plain).find("update conflicts with concurrent update"), std::string::npos);

  std::exception_ptr shared = concurrentError(
      db(), holding, [&](db::Connection& run) { UpdateSharedRow(run, clear); }, kUpdate);
  EXPECT_FALSE(shared) << what(shared);
  EXPECT_TRUE((*db().queryOne("SELECT TRAVA FROM T"))[0].isNull());
}

// The run's upgrade of the schema: both runs found the column missing, and the one whose ALTER
// meets the other's goes on with the column the other made.
TEST_F(SharedRows, AColumnAddedMeanwhileByAnotherRunIsTakenAsAdded) {
  db().execute("CREATE TABLE T (ID INTEGER)");
  std::exception_ptr error = concurrentError(
      db(), [](db::Connection& other) { other.execute("ALTER TABLE T ADD C VARCHAR(1)"); },
      [](db::Connection& run) { AddMissingColumn(run, "T", "C VARCHAR(1)"); }, kWritingTransaction);
  EXPECT_FALSE(error) << what(error);
  EXPECT_TRUE(ColumnExists(db(), "T", "C"));
}

// A run looks up a decree while another run's step is creating that very decree: it waits for
// the step to end and then finds the decree, instead of creating it a second time.
TEST(SharedRegisters, ARunWaitsForAnotherRunsStepAndThenFindsWhatItWrote) {
  auto db = freshAccountingDatabase();
  PrepareSharedRegisters(*db);
  std::optional<db::Row> found;
  std::exception_ptr error = concurrentError(
      *db,
      [](db::Connection& other) {
        LockSharedRegisters(other);
        other.execute(
            "INSERT INTO CADDECRETO (DECRETO, DECRETONUM, DECRETOTIPO) VALUES (1, 304, 'S')");
      },
      [&](db::Connection& run) {
        db::Transaction step(run);
        LockSharedRegisters(run);
        found = run.queryOne("SELECT DECRETO FROM CADDECRETO WHERE DECRETONUM = 304");
        step.commit();
      },
      std::string(kRunningStatement) +
          " AND MON$SQL_TEXT STARTING WITH 'UPDATE TRAVA_INCORPORACAO'");
  EXPECT_FALSE(error) << what(error);
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace incorpora::testing
