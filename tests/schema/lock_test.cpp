/*
 * Checks the schema's booking locks. Writes dated on or before the entity's lock date are refused,
 * the journal uses a lock date of its own, and a blocked database refuses every booking with a
 * maintenance message. The fixture adds a January commitment and an unblocked CADCLI row. The
 * failure helper runs a statement that must fail and returns its error text, which the tests
 * search for the exception name.
 */
#include <gtest/gtest.h>

#include "ledger.h"
#include "support/accounting_database.h"

namespace incorpora::testing {
namespace {

class Locks : public ::testing::Test {
 protected:
  void SetUp() override {
    conn_ = freshAccountingDatabase();
    Ledger ledger(*conn_);
    ledger.addRegisters();
    ledger.addAllocation(1, "1000.00");
    january_ = ledger.commit(1, "2018-01-15", "100.00");
    // BLOQBANCO 'N' keeps bookings open until the last test blocks them.
    conn_->execute("INSERT INTO CADCLI (EMPRESA, MEXER, BLOQBANCO) VALUES (1, '2018', 'N')");
  }
  // The error text of a statement that must fail.
  std::string failure(const std::string& sql) {
    try {
      conn_->execute(sql);
    } catch (const db::Error& e) {
      return e.what();
    }
    // An accepted statement yields empty text, so the caller's find returns npos and its check
    // fails as well.
    ADD_FAILURE() << "accepted: " << sql;
    return {};
  }
  std::unique_ptr<db::Connection> conn_;
  int january_ = 0;
};

TEST_F(Locks, BookingsOnOrBeforeTheEntitysLockDateAreRefused) {
  conn_->execute("UPDATE TABEMPRESA SET TRAVA = DATE '2018-01-31' WHERE EMPRESA = 1");
  // A booking dated on the lock date itself is refused, not only earlier ones.
  EXPECT_NE(failure("INSERT INTO DESPES (FICHA, DATAE, VADEM) VALUES (1, DATE '2018-01-31', 5)")
                .find("DATA_TRAVADA"),
            std::string::npos);
  // Changing an existing January row is refused as well as inserting a new one.
  EXPECT_NE(failure("UPDATE DESPES SET VADEM = 0 WHERE PKEMP = " + std::to_string(january_))
                .find("DATA_TRAVADA"),
            std::string::npos);
  EXPECT_NO_THROW(
      conn_->execute("INSERT INTO DESPES (FICHA, DATAE, VADEM) VALUES (1, DATE '2018-02-01', 5)"));
  // The journal has a lock date of its own.
  EXPECT_NO_THROW(conn_->execute(
      "INSERT INTO CONDIA_TCE (SEQUENCIA, DATAE, UG, VALOR) VALUES (0, DATE '2018-01-10', 1, 1)"));
  // Clearing the lock date with NULL lifts the lock entirely.
  conn_->execute("UPDATE TABEMPRESA SET TRAVA = NULL WHERE EMPRESA = 1");
  EXPECT_NO_THROW(
      conn_->execute("UPDATE DESPES SET VADEM = 0 WHERE PKEMP = " + std::to_string(january_)));
}

TEST_F(Locks, JournalEntriesRespectTheJournalLockDate) {
  conn_->execute("UPDATE TABEMPRESA SET TRAVADIARIO = DATE '2018-03-31' WHERE EMPRESA = 1");
  // The journal lock is inclusive too: an entry on 31 March is refused and one on 1 April is
  // accepted.
  EXPECT_NE(failure("INSERT INTO CONDIA_TCE (SEQUENCIA, DATAE, UG, VALOR) "
                    "VALUES (0, DATE '2018-03-31', 1, 1)")
                .find("DATA_TRAVADA"),
            std::string::npos);
  EXPECT_NO_THROW(conn_->execute(
      "INSERT INTO CONDIA_TCE (SEQUENCIA, DATAE, UG, VALOR) VALUES (0, DATE '2018-04-01', 1, 1)"));
}

TEST_F(Locks, ABlockedDatabaseRefusesEveryBookingWithTheMaintenanceMessage) {
  // No WHERE clause, so every CADCLI row is blocked.
  conn_->execute("UPDATE CADCLI SET BLOQBANCO = 'S', BLOQNOME = 'SUPORTE'");
  std::string text =
      failure("INSERT INTO DESPES (FICHA, DATAE, VADEM) VALUES (1, DATE '2018-05-01', 5)");
  EXPECT_NE(text.find("BANCO_BLOQUEADO"), std::string::npos) << text;
  // The user-facing text is kept in the exception definition itself, so it is read from the system
  // table rather than from the error.
  auto message = conn_->queryOne(
      "SELECT RDB$MESSAGE FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = 'BANCO_BLOQUEADO'");
  EXPECT_EQ((*message)[0].asText(), "Operação não permitida, banco de dados bloqueado!");
}

}  // namespace
}  // namespace incorpora::testing
