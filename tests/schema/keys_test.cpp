/*
 * Checks the accounting schema's key rules. A key sent as 0 or NULL gets a database-assigned
 * number that RETURNING reports back. Explicit keys already taken are stepped over. Commitments
 * and units get their keys from a generator or from their parent codes, and constraint violations
 * name the constraint. The fixture builds registers, allocation 1, one commitment and payment
 * order 500, which some of the insert cases refer to.
 */
#include <gtest/gtest.h>

#include "ledger.h"
#include "support/accounting_database.h"

namespace incorpora::testing {
namespace {

class Keys : public ::testing::Test {
 protected:
  void SetUp() override {
    conn_ = freshAccountingDatabase();
    // Each Ledger temporary holds only a reference to the connection, so making a new one per call
    // is enough.
    Ledger(*conn_).addRegisters();
    Ledger(*conn_).addAllocation(1, "1000.00");
    pkemp_ = Ledger(*conn_).commit(1, "2018-01-10", "100.00");
    // Payment order 500 is the one the CHEQORD case refers to.
    conn_->execute("INSERT INTO ORDPAG (ORDPG, COMP) VALUES (500, 'N')");
  }
  db::Connection& db() { return *conn_; }
  std::unique_ptr<db::Connection> conn_;
  int pkemp_ = 0;
};

struct KeyCase {
  const char* table;
  const char* key;
  const char* insert;  // {key} stands for the key value sent
};

// Each row is inserted once with the key at 0 and once with it null; both get distinct numbers
// from the database, read back through RETURNING.
TEST_F(Keys, RowsSentWithKeyZeroOrNullGetANumberReturnedToTheClient) {
  const KeyCase cases[] = {
      {"DESALD", "NLANC",
       "INSERT INTO DESALD (NLANC, DECRETO, FICHA, DTLAN, IE, VALOR) "
       "VALUES ({key}, 1, 1, DATE '2018-02-01', 1, 10)"},
      {"CHEQORD", "CHEQORD",
       "INSERT INTO CHEQORD (CHEQORD, ORDPG, CONTA, CONTAD, VALOR) VALUES ({key}, 500, 'C1', 1, "
       "5)"},
      {"RECEIT", "NLANC",
       "INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC, CONTA, CONTAD) "
       "VALUES ({key}, 1, DATE '2018-02-28', 7, 'C1', 1)"},
      {"CONDIA_TCE", "SEQUENCIA",
       "INSERT INTO CONDIA_TCE (SEQUENCIA, DATAE, UG, BALCO, VALOR) "
       "VALUES ({key}, DATE '2018-02-28', 1, '111110100', 3)"},
      {"ORDCRE", "ORDCRE",
       "INSERT INTO ORDCRE (ORDCRE, DTLAN, CONTA, CONTAD, NOME, VALOR) "
       "VALUES ({key}, DATE '2018-02-28', 'C1', 1, 'Deposito', 7)"},
      {"ORDPAG", "ORDPG", "INSERT INTO ORDPAG (ORDPG, COMP) VALUES ({key}, 'N')"},
      {"DESPES", "NEMPG",
       "INSERT INTO DESPES (NEMPG, FICHA, DATAE, VADEM) VALUES ({key}, 1, DATE '2018-03-01', 1)"},
  };
  for (const KeyCase& c : cases) {
    std::vector<std::int64_t> keys;
    for (const char* sent : {"0", "NULL"}) {
      std::string sql = c.insert;
      // Replaces the five-character placeholder with 0 on the first pass and NULL on the second.
      sql.replace(sql.find("{key}"), 5, sent);
      auto result = db().execute(sql + " RETURNING " + c.key);
      ASSERT_TRUE(result.returned) << c.table;
      keys.push_back((*result.returned)[0].asInt());
    }
    EXPECT_GT(keys[0], 0) << c.table;
    // The NULL row must get a later number than the 0 row, so both forms draw from the same
    // increasing source.
    EXPECT_GT(keys[1], keys[0]) << c.table;
  }
}

TEST_F(Keys, NumbersTakenByExplicitKeysAreSteppedOver) {
  db().execute("INSERT INTO ORDCRE (ORDCRE, NOME) VALUES (1, 'typed')");
  db().execute("INSERT INTO ORDCRE (ORDCRE, NOME) VALUES (2, 'typed')");
  auto result =
      db().execute("INSERT INTO ORDCRE (ORDCRE, NOME) VALUES (0, 'new') RETURNING ORDCRE");
  // Keys 1 and 2 are already taken, so the zero key becomes 3.
  EXPECT_EQ((*result.returned)[0].asInt(), 3);
}

TEST_F(Keys, ACommitmentGetsItsKeyFromGenDespesAndTheNextNumber) {
  // The commitment from SetUp gives the NEMPG that the next number must follow.
  auto before = db().queryOne("SELECT NEMPG FROM DESPES WHERE PKEMP = ?", {pkemp_});
  auto next = db().execute(
      "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, DATAE, VADEM) "
      "VALUES (0, 0, 1, DATE '2018-03-01', 1) RETURNING PKEMP, NEMPG");
  EXPECT_EQ((*next.returned)[1].asInt(), (*before)[0].asInt() + 1);
  // GEN_ID with step 0 reads the generator's current value without advancing it.
  auto generator = db().queryOne("SELECT GEN_ID(GEN_DESPES, 0) FROM RDB$DATABASE");
  EXPECT_EQ((*next.returned)[0].asInt(), (*generator)[0].asInt());
}

TEST_F(Keys, ANewUnitGetsItsCodeFromPowerOrganAndUnit) {
  db().execute("INSERT INTO TABPODER (PODER, NOME) VALUES ('99', 'EXTRA')");
  db().execute("INSERT INTO TABORGAO (PODER, ORGAO, NOME) VALUES ('99', '00', 'EXTRA')");
  db().execute("INSERT INTO TABUNIDADE (PODER, ORGAO, UNIDADE, NOME) VALUES ('99','00','01','X')");
  // The unit code joins power, organ and unit: '99' + '00' + '01' gives '990001'.
  EXPECT_TRUE(db().queryOne("SELECT 1 FROM TABUNIDADE WHERE CODLO = '990001'"));
  db().execute(
      "INSERT INTO DESDIS (FICHA, EMPRESA, PODER, ORGAO, UNIDADE, EXTRA) VALUES (9001, 1, '99', "
      "'00', '01', 'S')");
  auto allocation = db().queryOne("SELECT CODLO FROM DESDIS WHERE FICHA = 9001");
  EXPECT_EQ((*allocation)[0].asText(), "990001");
}

TEST_F(Keys, ViolationsNameTheirConstraint) {
  struct Case {
    const char* sql;
    const char* constraint;
  };
  // FICHA 1 already exists from SetUp. No allocation 77 exists. Allocation 1 is referenced by the
  // commitment from SetUp. No payment order 999 exists.
  const Case cases[] = {
      {"INSERT INTO DESDIS (FICHA, EMPRESA) VALUES (1, 1)", "PK_DESDIS"},
      {"INSERT INTO DESPES (FICHA, DATAE, VADEM) VALUES (77, DATE '2018-01-01', 1)",
       "FK_DESPES_DESDIS"},
      {"DELETE FROM DESDIS WHERE FICHA = 1", "FK_DESPES_DESDIS"},
      {"INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB) VALUES (999, 1, 1)", "FK_SUBORD_ORDPAG"},
  };
  for (const Case& c : cases) {
    try {
      db().execute(c.sql);
      ADD_FAILURE() << c.sql;
    } catch (const db::Error& e) {
      // Only the constraint name is checked in the message, not the wording around it.
      EXPECT_NE(std::string(e.what()).find(c.constraint), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace incorpora::testing
