/*
 * Tests the bookings' row writers directly: the keys and defaults a new row takes, rewrites by
 * key, and rows the database refuses. Writers run on the session's connection, while the fixture
 * reads through db_, so each write goes through committed, which wraps it in a transaction and
 * commits before the test reads. SetUp builds the writers and takes the lowest budget allocation
 * as the ficha for every commitment.
 */
#include <gtest/gtest.h>

#include <functional>

#include "booking_fixture.h"
#include "incorporation/writing/booking_writers.h"
#include "platform/db/transaction.h"

namespace incorpora::testing {
namespace {

using incorporation::BookingWriters;
using incorporation::Columns;
using incorporation::WriteResult;

// The bookings' writers inside a transaction, as a booking uses them.
class BookingWritersTest : public BookingTest {
 protected:
  void SetUp() override {
    BookingTest::SetUp();
    writers = std::make_unique<BookingWriters>(conn());
    ficha = std::stoll(budgetAllocation());
  }
  void TearDown() override {
    writers.reset();
    BookingTest::TearDown();
  }
  db::Connection& conn() { return session->dm().Conexao.db(); }
  // GEN_ID with step 0 reads a generator without advancing it, so the next row it numbers should
  // get this value plus one.
  std::int64_t generator(const char* name) {
    return scalar(std::string("SELECT GEN_ID(") + name + ", 0) FROM RDB$DATABASE").asInt();
  }
  // A commitment of the entity dated after its lock.
  Columns commitment(std::int64_t allocation, int month = 2) {
    // The default month 2 dates the row after the 31/01 lock; NEMPG 0 and the null ANULA and
    // VINCODIGO let the table fill them.
    return {{"FICHA", allocation},  {"TPEM", "OR"},
            {"NEMPG", 0},           {"DATAE", monthEndDate(month)},
            {"CODIF", 1},           {"VADEM", money("10.00")},
            {"ANULA", db::Value()}, {"VINCODIGO", db::Value()}};
  }
  WriteResult committed(const std::function<WriteResult()>& write) {
    // The transaction commits even when the write failed, which the refused-row test relies on to
    // keep what came before the refusal.
    db::Transaction scope(conn());
    WriteResult result = write();
    scope.commit();
    return result;
  }
  std::int64_t newCommitment() {
    WriteResult r = committed([&] { return writers->commitments.insert(commitment(ficha)); });
    EXPECT_TRUE(r.ok()) << r.message();
    // A failed insert gives key 0 after the failure has been recorded.
    return r.ok() ? r.key.at(0).asInt() : 0;
  }

  std::unique_ptr<BookingWriters> writers;
  std::int64_t ficha = 0;
};

// What the database gives a new row: keys drawn by the insert or by the table's trigger and
// returned, defaults for the columns a row leaves out or null, nothing for the others.
TEST_F(BookingWritersTest, ANewRowTakesTheDatabasesKeysAndDefaults) {
  // Both values are read before the insert, so the expected keys hold only if nothing else draws
  // from GEN_DESPES or numbers NEMPG meanwhile.
  std::int64_t nextPkemp = generator("GEN_DESPES") + 1;
  std::int64_t lastNempg = scalar("SELECT MAX(NEMPG) FROM DESPES").asInt();
  std::int64_t pkemp = newCommitment();
  ASSERT_EQ(pkemp, nextPkemp);
  std::int64_t nextOrder = generator("GEN_ORDPAG") + 1;
  std::int64_t order = 0;
  auto of = [this](const char* sql, std::int64_t key) { return scalar(sql, {key}); };
  struct Case {
    const char* name;
    std::function<WriteResult()> write;
    std::function<db::Value()> actual;
    db::Value expected;
  };
  // Cases run in order and share pkemp and order: the order case sets the number the movement case
  // then uses, so their order matters.
  const std::vector<Case> cases = {
      {"NEMPG sent as 0 is numbered by the table", nullptr,
       [&] { return of("SELECT NEMPG FROM DESPES WHERE PKEMP = ?", pkemp); }, lastNempg + 1},
      {"a column given null keeps the table's default", nullptr,
       [&] { return of("SELECT ANULA FROM DESPES WHERE PKEMP = ?", pkemp); }, db::Decimal{0, 2}},
      {"a column not given keeps the table's default", nullptr,
       [&] { return of("SELECT SALDOSUB FROM DESPES WHERE PKEMP = ?", pkemp); }, db::Decimal{0, 2}},
      {"a column without default stays null", nullptr,
       [&] { return of("SELECT VINCODIGO FROM DESPES WHERE PKEMP = ?", pkemp); }, db::Value()},
      {"a liquidation is written through VIEWLIQ with the keys it was given",
       [&] {
         return writers->liquidations.insert({{"PKEMP", pkemp},
                                              {"NUMSUB", 1},
                                              {"DATAE", monthEndDate(2)},
                                              {"VADEM", money("4.00")},
                                              {"ANULA", db::Value()}});
       },
       [&] { return of("SELECT ANULA FROM DESLIQ WHERE PKEMP = ? AND NUMSUB = 1", pkemp); },
       db::Decimal{0, 2}},
      {"an order's number is drawn from GEN_ORDPAG and returned",
       [&] {
         WriteResult r = writers->orders.insert(
             {{"CODIF", 1}, {"EMPRESA", 2}, {"DATAE", monthEndDate(2)}, {"VALOR", money("4.00")}});
         if (r.ok()) order = r.key.at(0).asInt();
         return r;
       },
       [&] { return of("SELECT COMP FROM ORDPAG WHERE ORDPG = ?", order); }, "N"},
      {"a movement sent with key 0 is numbered by the table",
       [&] {
         WriteResult r = writers->movements.insert({{"CHEQORD", 0},
                                                    {"ORDPG", order},
                                                    {"CONTA", kAccount},
                                                    {"DTLAN", monthEndDate(2)},
                                                    {"VALOR", money("4.00")}});
         // The key returned must be the table's number, not the 0 that was sent.
         EXPECT_GT(r.key.at(0).asInt(), 0);
         return r;
       },
       [&] { return of("SELECT COUNT(*) FROM CHEQORD WHERE ORDPG = ? AND CHEQORD > 0", order); },
       1},
  };
  // Cases without a write only check the commitment newCommitment inserted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.write) {
      WriteResult r = committed(c.write);
      ASSERT_TRUE(r.ok()) << r.message();
    }
    EXPECT_EQ(c.actual(), c.expected);
  }
  // The order took exactly GEN_ORDPAG's next value.
  EXPECT_EQ(order, nextOrder);
}

// A rewrite writes the given columns of the row found by its key, and says when there is none.
TEST_F(BookingWritersTest, ARewriteReachesTheKeyedRowOnly) {
  std::int64_t pkemp = newCommitment();
  std::int64_t other = newCommitment();
  WriteResult r = committed([&] {
    // DTLIQ given nullptr is written as null; only the keyed row's VADEM should change, so other
    // keeps its 10.00.
    return writers->commitments.update({pkemp}, {{"VADEM", money("25.00")}, {"DTLIQ", nullptr}});
  });
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r.rows, 1);
  EXPECT_EQ(scalar("SELECT VADEM FROM DESPES WHERE PKEMP = ?", {pkemp}).asCurrency(),
            money("25.00"));
  EXPECT_EQ(scalar("SELECT VADEM FROM DESPES WHERE PKEMP = ?", {other}).asCurrency(),
            money("10.00"));
  WriteResult missing = committed([&] {
    // There is no installment 7 of the commitment, which comes back as success with zero rows
    // rather than as a failure.
    return writers->installments.update({pkemp, 7}, {{"VADEM", money("1.00")}});
  });
  EXPECT_TRUE(missing.ok());
  EXPECT_EQ(missing.rows, 0);
}

// A refused row comes back with the database's message and leaves nothing, while what the
// transaction wrote before it stays.
TEST_F(BookingWritersTest, ARefusedRowGivesItsMessageAndLeavesNothing) {
  std::int64_t pkemp = newCommitment();
  committed([&] {
    return writers->liquidations.insert(
        {{"PKEMP", pkemp}, {"NUMSUB", 1}, {"DATAE", monthEndDate(2)}, {"VADEM", money("8.00")}});
  });
  // Liquidation 2 of -5.00 points back to liquidation 1 through NUMSUBA, so 5.00 counts as
  // annulled from it and lowering it to 3.00 is refused.
  committed([&] {
    return writers->liquidations.insert({{"PKEMP", pkemp},
                                         {"NUMSUB", 2},
                                         {"NUMSUBA", 1},
                                         {"DATAE", monthEndDate(2)},
                                         {"VADEM", money("-5.00")}});
  });
  struct Case {
    const char* name;
    std::function<WriteResult()> write;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a date inside the city hall's lock",
       [&] { return writers->commitments.insert(commitment(2, 1)); }, "DATA_TRAVADA"},
      {"a key already taken",
       [&] {
         return writers->installments.insert(
             {{"PKEMP", pkemp}, {"NUMSUB", 1}, {"DATAE", monthEndDate(2)}});
       },
       "PK_DESSUB"},
      {"a liquidation below what was annulled from it",
       [&] {
         return writers->liquidations.update({pkemp, 1}, {{"VADEM", money("3.00")}});
       },
       "VALOR_MENOR_ANULADO"},
  };
  // Installment 1 is written first so the key case collides on PK_DESSUB.
  committed([&] {
    return writers->installments.insert(
        {{"PKEMP", pkemp}, {"NUMSUB", 1}, {"DATAE", monthEndDate(2)}});
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto before = bookingRows();
    db::Transaction scope(conn());
    // The kept write and the refused one share a transaction; after the commit HISTO holds the
    // case name, showing the refusal did not undo it.
    WriteResult kept = writers->commitments.update({pkemp}, {{"HISTO", c.name}});
    WriteResult refused = c.write();
    scope.commit();
    ASSERT_TRUE(kept.ok()) << kept.message();
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.message().find(c.message), std::string::npos) << refused.message();
    EXPECT_EQ(scalar("SELECT HISTO FROM DESPES WHERE PKEMP = ?", {pkemp}).asText(), c.name);
    // HISTO is cleared so the snapshot can match the one taken before the case.
    db_->execute("UPDATE DESPES SET HISTO = NULL WHERE PKEMP = ?", {pkemp});
    EXPECT_EQ(bookingRows(), before);
  }
  // The refused update left liquidation 1 at its 8.00.
  EXPECT_EQ(scalar("SELECT VADEM FROM DESLIQ WHERE PKEMP = ? AND NUMSUB = 1", {pkemp}).asCurrency(),
            money("8.00"));
}

}  // namespace
}  // namespace incorpora::testing
