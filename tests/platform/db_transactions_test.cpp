/*
 * Tests db::Transaction scopes and the connection's statement handling. Without a scope, each
 * statement commits on its own. The outermost scope commits, inner scopes are undone or kept on
 * their own, and a scope destroyed without commit undoes its work. It also covers the
 * per-connection statement cache with its least-recently-used bound, process-wide statement,
 * commit and row counters, and database creation options. A second connection to the same database
 * shows what is committed.
 */
#include <gtest/gtest.h>

#include "platform/db/statement_counts.h"
#include "platform/db/transaction.h"
#include "support/test_database.h"

namespace incorpora::testing {
namespace {

class DbTransactions : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    db().execute("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30))");
    // other_ sees only committed data, which is how each test tells committed work from pending
    // work.
    other_ = std::make_unique<db::Connection>(clientLibrary(), embedded(db().database()));
  }
  void TearDown() override {
    // The second attachment is closed before the base fixture's own teardown runs.
    other_.reset();
    DatabaseTest::TearDown();
  }
  std::int64_t countSeenByOther() {
    return (*other_->queryOne("SELECT COUNT(*) FROM T"))[0].asInt();
  }
  std::unique_ptr<db::Connection> other_;
};

TEST_F(DbTransactions, EachStatementCommitsOnItsOwnWithoutATransaction) {
  db().execute("INSERT INTO T VALUES (1, 'a')");
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(countSeenByOther(), 1);
}

TEST_F(DbTransactions, ExplicitTransactionIsSeenOnlyAfterCommit) {
  db::Transaction tx(db());
  EXPECT_TRUE(db().inTransaction());
  db().execute("INSERT INTO T VALUES (1, 'a')");
  db().execute("INSERT INTO T VALUES (2, 'b')");
  EXPECT_EQ((*db().queryOne("SELECT COUNT(*) FROM T"))[0].asInt(), 2);
  EXPECT_EQ(countSeenByOther(), 0);
  tx.commit();
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(countSeenByOther(), 2);
}

TEST_F(DbTransactions, AScopeLeftWithoutCommitUndoesEverything) {
  db().execute("INSERT INTO T VALUES (1, 'a')");
  try {
    db::Transaction tx(db());
    db().execute("INSERT INTO T VALUES (2, 'b')");
    db().execute("DELETE FROM T WHERE ID = 1");
    // The second insert of ID 2 throws, so the scope ends without commit and undoes both that
    // insert and the delete. Row 1, committed before the scope, stays.
    db().execute("INSERT INTO T VALUES (2, 'b')");
    tx.commit();
  } catch (const db::Error&) {
  }
  EXPECT_FALSE(db().inTransaction());
  auto row = db().queryOne("SELECT LIST(ID) FROM T");
  EXPECT_EQ((*row)[0].asText(), "1");
}

TEST_F(DbTransactions, FailedStatementWithoutTransactionLeavesNothing) {
  db().execute("INSERT INTO T VALUES (1, 'a')");
  // The failed insert leaves no transaction open, and the next statement commits normally; other_
  // counts rows 1 and 2.
  EXPECT_THROW(db().execute("INSERT INTO T VALUES (1, 'b')"), db::Error);
  EXPECT_FALSE(db().inTransaction());
  db().execute("INSERT INTO T VALUES (2, 'c')");
  EXPECT_EQ(countSeenByOther(), 2);
}

// A booking: the outer scope commits; a step that fails is undone alone; steps that went well
// stay, also when they had scopes of their own inside.
TEST_F(DbTransactions, AnInnerScopeRolledBackAloneWhileTheOuterCommitKeepsTheRest) {
  db::Transaction booking(db());
  db().execute("INSERT INTO T VALUES (1, 'antes')");
  {
    db::Transaction step(db());
    EXPECT_TRUE(step.nested());
    db().execute("INSERT INTO T VALUES (2, 'passo que falha')");
    db().execute("UPDATE T SET NOME = 'mudado' WHERE ID = 1");
    // The step is left without commit after this failure, which undoes row 2 and the rename of row
    // 1, so row 1 keeps 'antes'.
    EXPECT_THROW(db().execute("INSERT INTO T VALUES (1, 'repetido')"), db::Error);
  }
  {
    db::Transaction step(db());
    db().execute("INSERT INTO T VALUES (3, 'passo bom')");
    db::Transaction inner(db());
    db().execute("INSERT INTO T VALUES (4, 'dentro do bom')");
    inner.commit();
    step.commit();
  }
  db().execute("INSERT INTO T VALUES (5, 'depois')");
  EXPECT_EQ(countSeenByOther(), 0) << "nothing is committed before the outermost scope";
  booking.commit();
  auto rows =
      other_->queryOne("SELECT LIST(ID || ':' || NOME, ',') FROM (SELECT * FROM T ORDER BY ID)");
  EXPECT_EQ((*rows)[0].asText(), "1:antes,3:passo bom,4:dentro do bom,5:depois");
}

TEST_F(DbTransactions, OnlyTheOutermostScopeCommitsAndAnOuterOneEndsBeforeNoInnerOne) {
  auto outer = std::make_unique<db::Transaction>(db());
  db().execute("INSERT INTO T VALUES (1, 'a')");
  {
    db::Transaction inner(db());
    db().execute("INSERT INTO T VALUES (2, 'b')");
    // The outer commit is refused while the inner scope is open, and the outer scope stays usable.
    EXPECT_THROW(outer->commit(), db::Error) << "the inner scope is still open";
    inner.commit();
  }
  EXPECT_EQ(countSeenByOther(), 0) << "an inner commit only releases its savepoint";
  // Destroying the outer scope without commit undoes rows 1 and 2, even though the inner scope
  // committed.
  outer.reset();
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(countSeenByOther(), 0) << "the outer scope ended without commit";
  db::Transaction again(db());
  // No scope is open any more, so this one is outermost again; committing it twice throws.
  EXPECT_FALSE(again.nested());
  again.commit();
  EXPECT_THROW(again.commit(), db::Error);
}

TEST_F(DbTransactions, PreparedOncePerTextAndDroppedAfterDdl) {
  // Three executions of one text with different parameters share a single cached statement.
  for (int i = 1; i <= 3; ++i) db().execute("INSERT INTO T VALUES (?, ?)", {i, "x"});
  std::size_t cached = db().cachedStatementCount();
  EXPECT_EQ(cached, 1u);
  // DDL empties the cache. The next SELECT * sees the new EXTRA column, 3 columns in all.
  db().execute("ALTER TABLE T ADD EXTRA INTEGER");
  EXPECT_EQ(db().cachedStatementCount(), 0u);
  EXPECT_EQ(db().queryOne("SELECT * FROM T")->size(), 3u);
}

TEST_F(DbTransactions, SameQueryCanBeReadWhileAlreadyOpen) {
  for (int i = 1; i <= 3; ++i) db().execute("INSERT INTO T VALUES (?, 'x')", {i});
  const std::string sql = "SELECT ID FROM T ORDER BY ID";
  int pairs = 0;
  auto outer = db().query(sql);
  while (outer.next()) {
    auto inner = db().query(sql);
    while (inner.next()) ++pairs;
  }
  // Three outer rows, each pairing with three inner rows, give 9: an open result set does not
  // block another run of the same text.
  EXPECT_EQ(pairs, 9);
}

TEST_F(DbTransactions, AStatementOrResultSetThatOutlivesItsConnectionFailsCleanly) {
  for (int i = 1; i <= 3; ++i) db().execute("INSERT INTO T VALUES (?, 'x')", {i});
  auto conn = std::make_unique<db::Connection>(clientLibrary(), embedded(db().database()));
  auto rows = conn->query("SELECT ID FROM T");
  auto stmt = conn->prepare("SELECT NOME FROM T WHERE ID = ?");
  ASSERT_TRUE(rows.next());
  // After the connection is destroyed, both the open result set and the prepared statement must
  // throw db::Error.
  conn.reset();
  EXPECT_THROW(rows.next(), db::Error);
  EXPECT_THROW(stmt->execute({1}), db::Error);
}

TEST_F(DbTransactions, TheStatementCacheIsBoundedAndDropsTheLeastRecentlyUsed) {
  const std::size_t limit = db::Connection::kStatementCacheLimit;
  auto sql = [](std::size_t i) { return "SELECT " + std::to_string(i) + " FROM RDB$DATABASE"; };
  auto oldest = db().prepare(sql(0));
  auto used = db().prepare(sql(1));
  // After this loop the cache holds exactly the limit: texts 0 through limit-1.
  for (std::size_t i = 2; i < limit; ++i) db().prepare(sql(i));
  // Asking for text 1 again returns the same statement and makes it the most recently used, so
  // text 0 is now the oldest.
  EXPECT_EQ(db().prepare(sql(1)), used);
  // One text over the limit evicts the least recently used entry, text 0, keeping the count at the
  // limit. Text 1 is still cached, and text 0 comes back as a new statement.
  db().prepare(sql(limit));
  EXPECT_EQ(db().cachedStatementCount(), limit);
  EXPECT_EQ(db().prepare(sql(1)), used);
  EXPECT_NE(db().prepare(sql(0)), oldest);
}

TEST_F(DbTransactions, WrongParameterCountIsAClearError) {
  try {
    // Two placeholders get one value, and the message names the expected count.
    db().execute("INSERT INTO T VALUES (?, ?)", {1});
    FAIL();
  } catch (const db::Error& e) {
    EXPECT_NE(std::string(e.what()).find("espera 2"), std::string::npos);
  }
}

}  // namespace
}  // namespace incorpora::testing

namespace incorpora::testing {
namespace {

TEST(DbCreate, ForcedWritesFollowTheCreateOption) {
  for (bool forced : {false, true}) {
    auto file = scratchDir() / (forced ? "forced.fdb" : "unforced.fdb");
    // Each file is created with page size 8192 and forced writes set as the option says; the
    // character set must be WIN1252.
    auto conn = db::Connection::create(clientLibrary(), embedded(file), {8192, forced});
    auto row = conn->queryOne("SELECT MON$FORCED_WRITES, MON$PAGE_SIZE FROM MON$DATABASE");
    EXPECT_EQ((*row)[0].asInt(), forced ? 1 : 0);
    EXPECT_EQ((*row)[1].asInt(), 8192);
    auto charset = conn->queryOne("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE");
    EXPECT_EQ((*charset)[0].asText(), "WIN1252");
  }
}

}  // namespace
}  // namespace incorpora::testing

namespace incorpora::testing {
namespace {

TEST_F(DbTransactions, TableReadThroughCachedStatementsCanBeDropped) {
  db().execute("INSERT INTO T VALUES (1, 'a')");
  db().queryOne("SELECT NOME FROM T WHERE ID = ?", {1});
  // A cached statement that read T must not hold the table against DROP; afterwards no row for T
  // is found.
  db().execute("DROP TABLE T");
  EXPECT_FALSE(db().queryOne("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T'"));
}

TEST_F(DbTransactions, StatementsAreCountedByTextOverEveryConnectionOfTheProcess) {
  // The counters are shared by every connection of the process, so the test only compares
  // differences from before.
  auto before = db::statement_counts::containing("FROM T WHERE ID = ?");
  auto total = db::statement_counts::total();
  db().queryOne("SELECT NOME FROM T WHERE ID = ?", {1});
  other_->queryOne("SELECT NOME FROM T WHERE ID = ?", {2});
  db().execute("INSERT INTO T VALUES (1, 'a')");
  EXPECT_EQ(db::statement_counts::containing("FROM T WHERE ID = ?") - before, 2u);
  // The text matches the two queries on both connections; the total also counts the insert, giving
  // 3.
  EXPECT_EQ(db::statement_counts::total() - total, 3u);
}

TEST_F(DbTransactions, CommitsOfScopesAreCountedButNotTheirSavepointsNorRollbacks) {
  auto before = db::statement_counts::commits();
  {
    db::Transaction outer(db());
    db::Transaction inner(db());
    inner.commit();
    outer.commit();
  }
  { db::Transaction undone(db()); }
  db().execute("INSERT INTO T VALUES (1, 'a')");
  // Only the outer scope's commit counts. The inner savepoint release, the scope left without
  // commit and the insert's own commit do not.
  EXPECT_EQ(db::statement_counts::commits() - before, 1u);
}

TEST_F(DbTransactions, StatementsCountTheRowsTheyWrite) {
  db().execute("INSERT INTO T VALUES (1, 'a')");
  db().execute("INSERT INTO T VALUES (2, 'b')");
  const std::string update = "UPDATE T SET NOME = ? WHERE ID <= ?";
  // Read before any run, so the entry for this text may not exist yet.
  auto before = db::statement_counts::snapshot()[update];
  db().execute(update, {"c", 2});
  db().execute(update, {"d", 0});
  auto after = db::statement_counts::snapshot()[update];
  EXPECT_EQ(after.executions - before.executions, 2u);
  // The first update matches IDs 1 and 2 and the second none, so 2 executions write 2 rows.
  EXPECT_EQ(after.rows - before.rows, 2u);
}

}  // namespace
}  // namespace incorpora::testing
