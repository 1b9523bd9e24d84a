/*
 * Tests a Provider bound to a Dataset against a fresh database built by buildSchema. Opening takes
 * field types, sizes and key flags from the statement and catalogue. applyUpdates turns the change
 * log into INSERT, UPDATE or DELETE statements, and the return value counts failed rows. The tests
 * cover the compare-all and key-only modes, the beforeUpdateRecord and onReconcileError hooks,
 * savepoints inside a caller's transaction, and applyAndCommit. A provider must be set on a
 * dataset before open, and edits must be posted before applyUpdates sees them.
 */
#include <gtest/gtest.h>

#include "platform/dataset/apply_and_commit.h"
#include "platform/dataset/errors.h"
#include "platform/dataset/packet.h"
#include "platform/dataset/provider.h"
#include "platform/db/transaction.h"
#include "support/test_database.h"

namespace incorpora::testing {
namespace {

using dataset::Dataset;
using dataset::FieldType;
using dataset::Provider;
using dataset::ReconcileAction;
using dataset::Role;
using dataset::UpdateKind;
using dataset::UpdateRecord;
using db::Value;

// GEN_CAD restarts at 100, so the first NEXT VALUE drawn by the join hook is 101. TIPOS holds one
// value of every SQL type plus a row that is null except for an empty string. CAD row 2 has null
// VALOR and DATA, and row 3 has an empty NOME with VALOR 0; the filter and null-original tests
// rely on both.
void buildSchema(db::Connection& db) {
  db.execute(
      "CREATE TABLE CAD (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30), "
      "VALOR NUMERIC(14,2), DATA DATE, IE SMALLINT DEFAULT 0)");
  db.execute("CREATE TABLE AUX (ID INTEGER NOT NULL PRIMARY KEY, DESCR VARCHAR(20))");
  db.execute("CREATE SEQUENCE GEN_CAD");
  db.execute("ALTER SEQUENCE GEN_CAD RESTART WITH 100");
  // The database numbers rows sent with key 0, as the accounting suite's insert rules do.
  db.execute("CREATE TABLE NUM (N INTEGER NOT NULL PRIMARY KEY, TXT VARCHAR(10))");
  db.execute("CREATE SEQUENCE GEN_NUM");
  db.execute(
      "CREATE TRIGGER NUM_BI FOR NUM BEFORE INSERT AS BEGIN "
      "IF (NEW.N = 0) THEN NEW.N = NEXT VALUE FOR GEN_NUM; END");
  // LIQ has a two-column key and is reached only through VLIQ, so the provider needs the hook to
  // name its key columns.
  db.execute(
      "CREATE TABLE LIQ (PKEMP INTEGER NOT NULL, NUMSUB INTEGER NOT NULL, VADEM NUMERIC(14,2), "
      "PRIMARY KEY (PKEMP, NUMSUB))");
  db.execute("CREATE VIEW VLIQ AS SELECT PKEMP, NUMSUB, VADEM FROM LIQ");
  db.execute(
      "CREATE TABLE TIPOS (I INTEGER, S SMALLINT, B BIGINT, N NUMERIC(18,4), R DOUBLE PRECISION, "
      "V VARCHAR(6), D DATE, T TIMESTAMP, M BLOB SUB_TYPE TEXT)");
  db.execute(
      "INSERT INTO TIPOS VALUES (-7, 2, 9000000000, -1234.5678, 0.1, 'ação', '2024-02-29', "
      "'2024-03-31 18:05:01.25', 'linha 1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'linha 2')");
  db.execute("INSERT INTO TIPOS (V) VALUES ('')");
  db.execute("INSERT INTO CAD VALUES (1, 'um', 10.50, '2024-03-31', 1)");
  db.execute("INSERT INTO CAD VALUES (2, 'dois', NULL, NULL, 2)");
  db.execute("INSERT INTO CAD VALUES (3, '', 0, '2024-02-29', 3)");
  db.execute("INSERT INTO AUX VALUES (1, 'aux um')");
}

// Each test gets a new database with CAD rows 1 to 3 already open in ds_ through provider_.
class Providers : public ::testing::Test {
 protected:
  void SetUp() override {
    conn_ = freshDatabase("dataset-provider", buildSchema);
    provider_ = std::make_unique<Provider>(*conn_, "SELECT * FROM CAD");
    ds_.setProvider(provider_.get());
    ds_.open();
  }
  db::Connection& db() { return *conn_; }
  std::string rowText(int id) {
    auto row = db().queryOne(
        "SELECT COALESCE(NOME, '<null>') || '|' || COALESCE(VALOR, -1) || "
        "'|' || IE FROM CAD WHERE ID = ?",
        {id});
    return row ? (*row)[0].asText() : "<none>";
  }
  // Another user changes row 1 behind the dataset's back.
  void changeBehind() { db().execute("UPDATE CAD SET NOME = 'outro' WHERE ID = 1"); }

  // Members are destroyed in reverse order, so ds_ goes before the provider it points at, and the
  // provider goes before its connection; keep this order.
  std::unique_ptr<db::Connection> conn_;
  std::unique_ptr<Provider> provider_;
  Dataset ds_;
};

TEST_F(Providers, OpenTakesFieldTypesFromTheStatementAndKeepsFilterAndIndex) {
  const auto& f = ds_.fields();
  ASSERT_EQ(f.size(), 5u);
  EXPECT_EQ(f[0].type, FieldType::Integer);
  EXPECT_TRUE(f[0].required);
  EXPECT_EQ(f[1].type, FieldType::String);
  EXPECT_EQ(f[1].size, 30);
  EXPECT_EQ(f[2].type, FieldType::Fixed);
  EXPECT_EQ(f[2].scale, 2);
  EXPECT_EQ(f[3].type, FieldType::Date);
  EXPECT_EQ(f[4].type, FieldType::SmallInt);
  EXPECT_EQ(ds_.recordCount(), 3);
  EXPECT_EQ(ds_.value("VALOR").asCurrency(), text::Currency::parse("10.50"));

  ds_.setFilter("NOME <> ''");
  ds_.setFiltered(true);
  ds_.setIndexFieldNames("NOME");
  // Reopening with a new statement and parameter keeps the filter and index. ID >= 2 yields rows 2
  // and 3, and NOME <> '' drops row 3, leaving only "dois".
  provider_->commandText = "SELECT * FROM CAD WHERE ID >= ?";
  provider_->params = {2};
  ds_.open();
  EXPECT_EQ(ds_.recordCount(), 1);
  EXPECT_EQ(ds_.value("NOME").asText(), "dois");

  // A lookup list: close, filter on a field of the coming query, reopen.
  ds_.close();
  EXPECT_TRUE(ds_.isEmpty());
  // The filter names a field of a query not yet run. Upper(NOME) like 'D%' matches only "dois".
  ds_.setFilter(" (Upper(NOME) like 'D%')");
  provider_->commandText = "SELECT ID, NOME FROM CAD";
  provider_->params = {};
  ds_.open();
  EXPECT_EQ(ds_.recordCount(), 1);
  EXPECT_EQ(ds_.value("ID").asInt(), 2);
}

// The file set is saved from statements: every SQL type reads back from the packet unchanged.
TEST_F(Providers, SqlTypesSurviveAPacket) {
  Provider tipos(db(), "SELECT * FROM TIPOS");
  Dataset ds;
  ds.setProvider(&tipos);
  ds.open();
  std::vector<FieldType> types;
  for (const auto& f : ds.fields()) types.push_back(f.type);
  EXPECT_EQ(types,
            (std::vector<FieldType>{FieldType::Integer, FieldType::SmallInt, FieldType::BigInt,
                                    FieldType::Fixed, FieldType::Double, FieldType::String,
                                    FieldType::Date, FieldType::SqlTimestamp, FieldType::Memo}));
  auto fs = scratchDir() / "TIPOS.XML";
  dataset::savePacket(ds, fs);
  Dataset read = dataset::loadPacket(fs);
  ASSERT_EQ(read.recordCount(), 2);
  // The loop stops on ds's eof only, so it relies on the equal record counts checked above.
  for (ds.first(), read.first(); !ds.eof(); ds.next(), read.next())
    for (int i = 0; i < ds.fieldCount(); ++i)
      EXPECT_EQ(read.value(i), ds.value(i)) << ds.fields()[i].name << " " << ds.value(i).asText();
  read.first();
  EXPECT_EQ(read.value("N").asText(), "-1234.5678");
  // 0.25 seconds reads back as 2500, so the fraction counts ten-thousandths of a second.
  EXPECT_EQ(read.value("T").asTimestamp().fraction, 2500);
}

TEST_F(Providers, AppliesInsertsUpdatesAndDeletesAndEmptiesTheLog) {
  ds_.locate("ID", {2});
  ds_.edit();
  ds_.setValue("VALOR", text::Currency::parse("7.25"));
  ds_.post();
  ds_.locate("ID", {3});
  ds_.remove();
  ds_.append();
  ds_.setValue("ID", 4);
  ds_.setValue("NOME", "quatro");
  ds_.post();
  // The argument 0 stops at the first failure. The 0 returned means every change was written and
  // the log was merged.
  EXPECT_EQ(ds_.applyUpdates(0), 0);
  EXPECT_EQ(ds_.changeCount(), 0);
  EXPECT_EQ(rowText(2), "dois|7.25|2");
  EXPECT_EQ(rowText(3), "<none>");
  // A null column is left out of the INSERT, so the column's default applies and comes back.
  EXPECT_EQ(rowText(4), "quatro|-1.00|0");
  // The cursor is still on the appended row, and it now shows the database default instead of its
  // null IE.
  EXPECT_EQ(ds_.value("IE").asInt(), 0);
  EXPECT_FALSE(db().inTransaction());
}

TEST_F(Providers, CompareAllFindsAConcurrentChangeKeyOnlyDoesNot) {
  changeBehind();
  ds_.locate("ID", {1});
  ds_.edit();
  ds_.setValue("VALOR", 99);
  ds_.post();
  std::string failure;
  provider_->onUpdateError = [&](const UpdateRecord&, const std::exception& e) {
    failure = e.what();
  };
  // The default compare-all mode puts the old NOME in the WHERE, so the row changed behind is not
  // found. With -1 the failure is reported to onUpdateError, and the change stays in the log.
  EXPECT_EQ(ds_.applyUpdates(-1), 1);
  EXPECT_NE(failure.find("alterado por outro usuário"), std::string::npos) << failure;
  EXPECT_EQ(ds_.changeCount(), 1);

  // In key-only mode only ID locates the row. Only the changed VALOR is written, so the other
  // user's NOME survives.
  provider_->updateMode = dataset::UpdateMode::KeyOnly;
  ds_.fieldDef("ID").flags = dataset::flagsFor(Role::Key);
  EXPECT_EQ(ds_.applyUpdates(0), 0);
  EXPECT_EQ(rowText(1), "outro|99.00|1");

  // Without the key role no column identifies the row, and the update fails.
  ds_.fieldDef("ID").flags = dataset::flagsFor(Role::Written);
  ds_.edit();
  ds_.setValue("NOME", "x");
  ds_.post();
  EXPECT_EQ(ds_.applyUpdates(-1), 1) << "key only without key columns cannot find the row";
}

TEST_F(Providers, TheKeyColumnsAreReadFromTheCatalogueOncePerTable) {
  std::uint64_t before = db().statementsRun();
  // The key flags come back without a catalogue query, because SetUp's open already read them for
  // CAD.
  ds_.open();
  EXPECT_EQ(db().statementsRun() - before, 1u) << "only the query itself";
  EXPECT_TRUE(ds_.fields()[0].flags.inKey);
}

// A joined query writes one table; the hook sets roles and draws the key from a generator.
TEST_F(Providers, BeforeWriteHookSetsRolesAndKeysThatComeBackToTheClient) {
  Provider joined(db(), "SELECT CAD.*, AUX.DESCR FROM CAD LEFT JOIN AUX ON AUX.ID = CAD.ID");
  joined.updateMode = dataset::UpdateMode::KeyOnly;
  joined.tableName = "CAD";
  std::vector<UpdateKind> kinds;
  // The hook runs once per logged row; kinds shows the edit of row 1 is visited before the append.
  // DESCR belongs to AUX, so NotWritten keeps it out of the CAD statements. An insert replaces the
  // client's placeholder ID with 101 from GEN_CAD.
  joined.beforeUpdateRecord = [&](UpdateRecord& rec) {
    kinds.push_back(rec.kind());
    rec.setRole("ID", Role::Key);
    rec.setRole("DESCR", Role::NotWritten);
    if (rec.kind() == UpdateKind::Insert)
      rec.setNewValue("ID", (*db().queryOne("SELECT NEXT VALUE FOR GEN_CAD FROM RDB$DATABASE"))[0]);
  };
  Dataset ds;
  ds.setProvider(&joined);
  ds.open();
  // Each appended row starts with ID 0 so the required field has a value before the hook swaps it.
  ds.onNewRecord = [](Dataset& d) { d.setValue("ID", 0); };
  ds.append();
  ds.setValue("NOME", "novo");
  ds.setValue("DESCR", "não é de CAD");
  ds.post();
  ds.locate("ID", {1});
  ds.edit();
  ds.setValue("DESCR", "mudou só o juntado");
  ds.setValue("NOME", "um!");
  ds.post();
  EXPECT_EQ(ds.applyUpdates(0), 0);
  EXPECT_EQ(kinds, (std::vector<UpdateKind>{UpdateKind::Modify, UpdateKind::Insert}));
  // The drawn key 101 is copied back into the client row, not just into the table.
  EXPECT_TRUE(ds.locate("NOME", {"novo"}));
  EXPECT_EQ(ds.value("ID").asInt(), 101);
  EXPECT_EQ(rowText(101), "novo|-1.00|0");
  EXPECT_EQ(rowText(1), "um!|10.50|1");
}

TEST_F(Providers, KeysTheDatabaseAssignsComeBack) {
  // The NUM_BI trigger replaces key 0 on insert. The test expects the first two generator values,
  // 1 and 2, to reach the client rows in order.
  Provider num(db(), "SELECT * FROM NUM");
  Dataset ds;
  ds.setProvider(&num);
  ds.open();
  for (const char* t : {"a", "b"}) {
    ds.append();
    ds.setValue("N", 0);
    ds.setValue("TXT", t);
    ds.post();
  }
  EXPECT_EQ(ds.applyUpdates(0), 0);
  ds.first();
  EXPECT_EQ(ds.value("N").asInt(), 1);
  ds.next();
  EXPECT_EQ(ds.value("N").asInt(), 2);
}

// A view written like a table, its rows located by the key roles the hook declares.
TEST_F(Providers, WritesThroughAView) {
  Provider liq(db(), "SELECT * FROM VLIQ");
  liq.updateMode = dataset::UpdateMode::KeyOnly;
  liq.beforeUpdateRecord = [](UpdateRecord& rec) {
    rec.setRole("PKEMP", Role::Key);
    rec.setRole("NUMSUB", Role::Key);
  };
  Dataset ds;
  ds.setProvider(&liq);
  ds.open();
  for (int n : {1, 2}) {
    ds.append();
    ds.setValue("PKEMP", 7);
    ds.setValue("NUMSUB", n);
    ds.setValue("VADEM", text::Currency::parse("150.00"));
    ds.post();
  }
  // The first apply inserts two rows. The edit then changes only NUMSUB 1; sum 150 with count 2
  // shows both key roles located exactly one row.
  EXPECT_EQ(ds.applyUpdates(0), 0);
  ds.first();
  ds.edit();
  ds.setValue("VADEM", 0);
  ds.post();
  EXPECT_EQ(ds.applyUpdates(0), 0);
  auto sum = db().queryOne("SELECT SUM(VADEM), COUNT(*) FROM LIQ WHERE PKEMP = 7");
  EXPECT_EQ((*sum)[0].asCurrency(), text::Currency::fromInt(150));
  EXPECT_EQ((*sum)[1].asInt(), 2);
}

TEST_F(Providers, MaxErrorsDecidesBetweenStoppingAndTryingEveryRow) {
  for (int id : {10, 1, 11}) {  // 1 already exists
    ds_.append();
    ds_.setValue("ID", id);
    ds_.post();
  }
  // Stopping at the first failure undoes the whole batch, so ID 10 is not written and all three
  // changes stay logged.
  EXPECT_EQ(ds_.applyUpdates(0), 1);
  EXPECT_EQ(rowText(10), "<none>") << "stopping writes nothing";
  EXPECT_EQ(ds_.changeCount(), 3);
  int calls = 0;
  // The handler runs only for the failing ID 1 row, and the database message names the primary
  // key.
  ds_.onReconcileError = [&](Dataset&, UpdateRecord& rec, const std::exception& e,
                             ReconcileAction&) {
    ++calls;
    EXPECT_EQ(rec.newValue("ID").asInt(), 1);
    EXPECT_NE(std::string(e.what()).find("PRIMARY"), std::string::npos) << e.what();
  };
  // Trying every row writes 10 and 11 with null NOME and VALOR and the IE default 0. Only the
  // clash stays in the log.
  EXPECT_EQ(ds_.applyUpdates(-1), 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(rowText(10), "<null>|-1.00|0");
  EXPECT_EQ(rowText(11), "<null>|-1.00|0");
  EXPECT_EQ(ds_.changeCount(), 1);
}

struct ReconcileCase {
  ReconcileAction action;
  const char* nomeAfter;      // the client row's NOME after the apply
  int changesAfter;           // rows still in the log
  const char* databaseAfter;  // row 1 after a second apply
};

// The Providers fixture, run once per ReconcileCase.
class Reconcile : public Providers, public ::testing::WithParamInterface<ReconcileCase> {};

TEST_P(Reconcile, ActionsOnARowChangedBehindTheDataset) {
  const ReconcileCase& c = GetParam();
  changeBehind();
  ds_.locate("ID", {1});
  ds_.edit();
  ds_.setValue("VALOR", 5);
  ds_.post();
  ds_.onReconcileError = [&](Dataset&, UpdateRecord& rec, const std::exception&,
                             ReconcileAction& action) {
    action = c.action;
    if (c.action == ReconcileAction::Correct) rec.setNewValue("NOME", "corrigido");
  };
  // The conflict counts as one error whatever the handler chooses. The second apply, without a
  // handler, shows what the chosen action left pending.
  EXPECT_EQ(ds_.applyUpdates(0), 1);
  ds_.locate("ID", {1});
  EXPECT_EQ(ds_.value("NOME").asText(), c.nomeAfter);
  EXPECT_EQ(ds_.changeCount(), c.changesAfter);
  ds_.onReconcileError = nullptr;
  ds_.applyUpdates(-1);
  EXPECT_EQ(rowText(1), c.databaseAfter);
}

// Skip and Abort keep the change, but its stale original fails again, so VALOR stays 10.50. Cancel
// drops the change. Refresh drops it and shows the database row.
INSTANTIATE_TEST_SUITE_P(
    Table, Reconcile,
    ::testing::Values(
        ReconcileCase{ReconcileAction::Skip, "um", 1, "outro|10.50|1"},
        ReconcileCase{ReconcileAction::Abort, "um", 1, "outro|10.50|1"},
        ReconcileCase{ReconcileAction::Cancel, "um", 0, "outro|10.50|1"},
        ReconcileCase{ReconcileAction::Refresh, "outro", 0, "outro|10.50|1"},
        // Merge: the database row becomes the original, the client's VALOR stays to be written.
        ReconcileCase{ReconcileAction::Merge, "outro", 1, "outro|5.00|1"},
        // Correct: the handler's values stay pending; still compared with the stale original.
        ReconcileCase{ReconcileAction::Correct, "corrigido", 1, "outro|10.50|1"}));

TEST_F(Providers, AbortStopsCallingTheHandler) {
  // Rows 1 and 2 both changed behind, so each edit below will conflict.
  changeBehind();
  db().execute("UPDATE CAD SET NOME = 'outro' WHERE ID = 2");
  for (int id : {1, 2}) {
    ds_.locate("ID", {id});
    ds_.edit();
    ds_.setValue("VALOR", 5);
    ds_.post();
  }
  int calls = 0;
  ds_.onReconcileError = [&](Dataset&, UpdateRecord&, const std::exception&,
                             ReconcileAction& action) {
    ++calls;
    action = ReconcileAction::Abort;
  };
  // After Abort the handler is not called for row 2, yet the return still counts both rows as
  // failed.
  EXPECT_EQ(ds_.applyUpdates(-1), 2);
  EXPECT_EQ(calls, 1);
}

TEST_F(Providers, HookThatWritesTheRowItself) {
  // Setting applied tells the provider the row is done, so it sends no statement of its own; the
  // client's "ignorado" never reaches CAD.
  provider_->beforeUpdateRecord = [&](UpdateRecord& rec) {
    db().execute("UPDATE CAD SET NOME = ? WHERE ID = ?", {"pelo gancho", rec.oldValue("ID")});
    rec.applied = true;
  };
  ds_.edit();
  ds_.setValue("NOME", "ignorado");
  ds_.post();
  EXPECT_EQ(ds_.applyUpdates(0), 0);
  EXPECT_EQ(rowText(1), "pelo gancho|10.50|1");
}

TEST_F(Providers, ApplyAndCommitPostsAppliesAndCommits) {
  // The append is not posted; applyAndCommit posts it before applying, then commits.
  ds_.append();
  ds_.setValue("ID", 20);
  EXPECT_EQ(dataset::applyAndCommit(ds_), 0);
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(rowText(20), "<null>|-1.00|0");
  EXPECT_EQ(ds_.changeCount(), 0);
}

// Inside a caller's transaction the provider commits nothing: its batch is a savepoint, undone
// alone when it stops, and the caller's own work stays for the caller to commit.
TEST_F(Providers, AFailingBatchInsideACallersTransactionWritesNothingAndKeepsTheLog) {
  // A second connection sees only committed data, so it can tell whether the batch was committed.
  auto other = std::make_unique<db::Connection>(clientLibrary(), embedded(db().database()));
  for (int id : {21, 1}) {  // 1 already exists
    ds_.append();
    ds_.setValue("ID", id);
    ds_.post();
  }
  db::Transaction caller(db());
  db().execute("INSERT INTO AUX VALUES (2, 'antes')");
  // The failure on ID 1 rolls back to the batch's savepoint, which removes the insert of 21 too.
  // The caller's transaction stays open.
  EXPECT_EQ(dataset::applyAndCommit(ds_), 1);
  EXPECT_TRUE(db().inTransaction());
  EXPECT_FALSE(other->queryOne("SELECT * FROM CAD WHERE ID = 21")) << "nothing committed";
  caller.commit();
  EXPECT_EQ(rowText(21), "<none>");
  EXPECT_TRUE(db().queryOne("SELECT * FROM AUX WHERE ID = 2")) << "the caller's work stays";
  EXPECT_EQ(ds_.changeCount(), 2) << "nothing left the log";

  // Trying every row: the good one is written and leaves the log, the failed one stays.
  db::Transaction second(db());
  // With -1 inside the caller's transaction, ID 21 is written and leaves the log, while the clash
  // on ID 1 stays.
  EXPECT_EQ(ds_.applyUpdates(-1), 1);
  second.commit();
  EXPECT_EQ(rowText(21), "<null>|-1.00|0");
  EXPECT_EQ(ds_.changeCount(), 1);
  // Matches the still-pending row by ID 1 and null NOME, and it remains an insert.
  ASSERT_TRUE(ds_.locate("ID;NOME", {1, nullptr}));
  EXPECT_EQ(ds_.rowStatus(), dataset::RowStatus::Inserted);
  ds_.edit();
  // A free key lets the pending insert go through on the next apply.
  ds_.setValue("ID", 22);
  ds_.post();
  EXPECT_EQ(ds_.applyUpdates(0), 0) << "a second apply writes only what is still pending";
  EXPECT_EQ(rowText(22), "<null>|-1.00|0");
  EXPECT_EQ(ds_.changeCount(), 0);
}

// The log is merged only after the commit: a commit that fails leaves both sides as they were.
TEST_F(Providers, ACommitThatFailsLeavesTheRowsInTheLog) {
  db().execute("CREATE EXCEPTION NO_COMMIT 'recusado'");
  // The trigger makes any commit fail while CAD holds ID 30, so the apply succeeds and only the
  // commit throws.
  db().execute(
      "CREATE TRIGGER CAD_COMMIT ON TRANSACTION COMMIT AS BEGIN "
      "IF (EXISTS(SELECT 1 FROM CAD WHERE ID = 30)) THEN EXCEPTION NO_COMMIT; END");
  ds_.append();
  ds_.setValue("ID", 30);
  EXPECT_THROW(dataset::applyAndCommit(ds_), db::Error);
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(ds_.changeCount(), 1);
  EXPECT_EQ(rowText(30), "<none>");
}

// One statement per row, of one shape per table whatever the rows' null columns, and no
// savepoint per row when the first failure stops the batch anyway.
TEST_F(Providers, CompareAllKeepsOneStatementShapeAndOneStatementPerRow) {
  // Every row of CAD gets IE + 10: 1 to 11, 2 to 12, 3 to 13.
  for (ds_.first(); !ds_.eof(); ds_.next()) {
    ds_.edit();
    ds_.setValue("IE", ds_.value("IE").asInt() + 10);
    ds_.post();
  }
  std::uint64_t statements = db().statementsRun();
  std::size_t cached = db().cachedStatementCount();
  EXPECT_EQ(ds_.applyUpdates(0), 0);
  // Three statements for three rows means one UPDATE each and no savepoint statements, since 0
  // stops at the first failure anyway.
  EXPECT_EQ(db().statementsRun() - statements, 3u);
  // Row 2's null VALOR and DATA do not make a second statement shape; the three updates share one
  // cached statement.
  EXPECT_EQ(db().cachedStatementCount(), cached + 1);
  EXPECT_EQ(rowText(2), "dois|-1.00|12") << "a null original is found too";
}

TEST_F(Providers, ARowNotFoundNamesTheStatementTheTableAndTheKey) {
  // The delete below compares the old NOME "um", so it finds no row.
  changeBehind();
  ds_.locate("ID", {1});
  ds_.remove();
  std::string sql, table, key;
  // A WriteError carries the failed SQL, the table and the key text; the key is built from the
  // name and value as "ID=1".
  provider_->onUpdateError = [&](const UpdateRecord&, const std::exception& e) {
    auto* w = dynamic_cast<const dataset::WriteError*>(&e);
    ASSERT_NE(w, nullptr) << e.what();
    sql = w->sql();
    table = w->table();
    key = w->key();
  };
  EXPECT_EQ(ds_.applyUpdates(0), 1);
  EXPECT_EQ(sql.rfind("DELETE FROM CAD WHERE ", 0), 0u) << sql;
  EXPECT_EQ(table, "CAD");
  EXPECT_EQ(key, "ID=1");
}

}  // namespace
}  // namespace incorpora::testing

namespace incorpora::testing {
namespace {

// GEMEOS has no key, so compare-all must match all columns. The two identical rows both match one
// UPDATE, which is refused and undone. Both twins report a failure, the distinct row goes from 2
// to 12, and the twins keep their sum of 2.
TEST(ProviderRows, AnUpdateThatHitsSeveralRowsFailsAndChangesNothing) {
  auto conn = freshDatabase("dataset-twins", [](db::Connection& db) {
    db.execute("CREATE TABLE GEMEOS (NOME VARCHAR(10), VALOR INTEGER)");
    db.execute("INSERT INTO GEMEOS VALUES ('igual', 1)");
    db.execute("INSERT INTO GEMEOS VALUES ('igual', 1)");
    db.execute("INSERT INTO GEMEOS VALUES ('outro', 2)");
  });
  dataset::Provider provider(*conn, "SELECT * FROM GEMEOS");
  dataset::Dataset ds;
  ds.setProvider(&provider);
  ds.open();
  for (ds.first(); !ds.eof(); ds.next()) {
    ds.edit();
    ds.setValue("VALOR", ds.value("VALOR").asInt() + 10);
    ds.post();
  }
  EXPECT_EQ(ds.applyUpdates(-1), 2);
  auto sums = conn->queryOne(
      "SELECT SUM(CASE WHEN NOME = 'igual' THEN VALOR END), "
      "SUM(CASE WHEN NOME = 'outro' THEN VALOR END) FROM GEMEOS");
  EXPECT_EQ((*sums)[0].asInt(), 2);   // both twins as they were
  EXPECT_EQ((*sums)[1].asInt(), 12);  // the row that went through
}

}  // namespace
}  // namespace incorpora::testing
