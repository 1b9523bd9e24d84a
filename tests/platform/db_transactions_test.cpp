#include <gtest/gtest.h>

#include "support/test_database.h"

namespace incorpora::testing {
namespace {

class DbTransactions : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    db().execute("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30))");
    other_ = std::make_unique<db::Connection>(clientLibrary(), embedded(db().database()));
  }
  void TearDown() override {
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
  db().startTransaction();
  db().execute("INSERT INTO T VALUES (1, 'a')");
  db().execute("INSERT INTO T VALUES (2, 'b')");
  EXPECT_EQ((*db().queryOne("SELECT COUNT(*) FROM T"))[0].asInt(), 2);
  EXPECT_EQ(countSeenByOther(), 0);
  db().commit();
  EXPECT_EQ(countSeenByOther(), 2);
}

TEST_F(DbTransactions, RollbackUndoesEverything) {
  db().execute("INSERT INTO T VALUES (1, 'a')");
  db().startTransaction();
  db().execute("INSERT INTO T VALUES (2, 'b')");
  db().execute("DELETE FROM T WHERE ID = 1");
  db().rollback();
  EXPECT_FALSE(db().inTransaction());
  auto row = db().queryOne("SELECT LIST(ID) FROM T");
  EXPECT_EQ((*row)[0].asText(), "1");
}

TEST_F(DbTransactions, FailedStatementWithoutTransactionLeavesNothing) {
  db().execute("INSERT INTO T VALUES (1, 'a')");
  EXPECT_THROW(db().execute("INSERT INTO T VALUES (1, 'b')"), db::Error);
  EXPECT_FALSE(db().inTransaction());
  db().execute("INSERT INTO T VALUES (2, 'c')");
  EXPECT_EQ(countSeenByOther(), 2);
}

TEST_F(DbTransactions, OnlyOneExplicitTransactionAtATime) {
  db().startTransaction();
  EXPECT_THROW(db().startTransaction(), db::Error);
  db().rollback();
  EXPECT_THROW(db().commit(), db::Error);
}

TEST_F(DbTransactions, PreparedOncePerTextAndDroppedAfterDdl) {
  for (int i = 1; i <= 3; ++i) db().execute("INSERT INTO T VALUES (?, ?)", {i, "x"});
  std::size_t cached = db().cachedStatementCount();
  EXPECT_EQ(cached, 1u);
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
  EXPECT_EQ(pairs, 9);
}

TEST_F(DbTransactions, WrongParameterCountIsAClearError) {
  try {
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
  db().execute("DROP TABLE T");
  EXPECT_FALSE(db().queryOne("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T'"));
}

}  // namespace
}  // namespace incorpora::testing
