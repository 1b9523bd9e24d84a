/*
 * Exercises undoing an incorporated month in the city hall's books. Each test starts with month 2
 * of company 2 booked by the fixture and that company's lock at 2018-02-28, then runs
 * Desincorporar with a scripted interface whose answers, event pump and cancel tag the test
 * controls. The books are compared as text lines built by books() from the kBooks queries, and
 * expectedAfterUndo derives the zeroed picture from lines taken before the run. The test
 * reconnects after a run before reading, and it also checks the lock, the TU_VIEWLIQ trigger's
 * active flag and the interface's lines.
 */
#include <gtest/gtest.h>

#include "common/month_names.h"
#include "incorporation/revenue/credit_orders.h"
#include "incorporation/undo/deincorporation.h"
#include "incorporation/undo/viewliq_trigger.h"
#include "platform/db/transaction.h"
#include "support/booked_city_hall.h"

namespace incorpora::testing {
namespace {

using incorporation::DeincorporationResult;

// What the undo touches, per company and month: commitments, liquidations, installments, orders
// (amount and paid mark), their links, revenue and amendments.
constexpr const char* kBooks[] = {
    "SELECT F.EMPRESA, EXTRACT(MONTH FROM D.DATAE), SUM(D.VADEM), COUNT(*) FROM DESPES D JOIN "
    "DESDIS F ON F.FICHA = D.FICHA GROUP BY 1, 2",
    "SELECT F.EMPRESA, EXTRACT(MONTH FROM L.DATAE), SUM(L.VADEM), COUNT(*) FROM DESLIQ L JOIN "
    "DESPES D ON D.PKEMP = L.PKEMP JOIN DESDIS F ON F.FICHA = D.FICHA GROUP BY 1, 2",
    "SELECT F.EMPRESA, EXTRACT(MONTH FROM S.DATAE), SUM(S.VADEM), COUNT(*) FROM DESSUB S JOIN "
    "DESPES D ON D.PKEMP = S.PKEMP JOIN DESDIS F ON F.FICHA = D.FICHA GROUP BY 1, 2",
    "SELECT EMPRESA, EXTRACT(MONTH FROM DATAE), COMP, SUM(VALOR) FROM ORDPAG GROUP BY 1, 2, 3",
    "SELECT F.EMPRESA, EXTRACT(MONTH FROM S.DATAE), COUNT(*) FROM SUBORD O JOIN DESSUB S ON "
    "S.PKEMP = O.PKEMP AND S.NUMSUB = O.NUMSUB JOIN DESPES D ON D.PKEMP = S.PKEMP JOIN DESDIS F "
    "ON F.FICHA = D.FICHA GROUP BY 1, 2",
    "SELECT F.EMPRESA, EXTRACT(MONTH FROM R.DTLAN), SUM(R.VAREC) FROM RECEIT R JOIN RECDIS F ON "
    "F.FICHA = R.FICHA GROUP BY 1, 2",
    "SELECT F.EMPRESA, EXTRACT(MONTH FROM A.DTLAN), SUM(A.VALOR) FROM DESALD A JOIN DESDIS F ON "
    "F.FICHA = A.FICHA GROUP BY 1, 2",
};

class DeincorporationTest : public BookedCityHallTest {
 protected:
  // Every test starts from the fixture's booking of month 2 with company 2 locked at the last day
  // of February; the tests compare the lock against this date after a run to show it comes back.
  void SetUp() override {
    BookedCityHallTest::SetUp();
    book(2);
    db_->execute("UPDATE TABEMPRESA SET TRAVA = '2018-02-28' WHERE EMPRESA = 2");
  }

  // The answers go to the questions in order. The default three "sim" pass the three confirmations
  // of a normal run, and a fourth answer is read only when the cancel question is asked. Without a
  // pump, a no-op is installed as the event callback; with one, the callback receives the number
  // the interface passes, which the tests treat as the call's ordinal and compare with
  // processEventsCount.
  DeincorporationResult undo(int month, std::vector<std::string> answers = {"sim", "sim", "sim"}) {
    ui = ui::ScriptedUi(std::move(answers));
    if (!pump)
      ui.onProcessEvents([](int) {});
    else
      ui.onProcessEvents(pump);
    // monthName indexes MonthNames from zero, so month 2 gives the name shown as Fevereiro in the
    // messages. present always answers true. The cancel tag is handed over as a pointer to the tag
    // field, so setting tag to 1 from a pump or a callback is seen by the running undo.
    incorporation::DeincorporationRequest request{.folder = folder2,
                                                  .month = month,
                                                  .monthName = MonthNames[month - 1],
                                                  .year = 2018,
                                                  .chdiario = chdiario,
                                                  .present = [] { return true; },
                                                  .ORDENS_CREDITO = creditOrders,
                                                  .BtnCancelarTag = &tag};
    return incorporation::Desincorporar(dm(), ui, request);
  }

  // Every row of kBooks as "a|b|c" lines.
  std::vector<std::string> books() {
    std::vector<std::string> out;
    for (const char* sql : kBooks) {
      for (auto rs = db_->query(sql); rs.next();) {
        std::string line;
        for (std::size_t i = 0; i < rs.row().size(); ++i)
          line += (i ? "|" : "") + (rs[i].isNull() ? std::string("-") : rs[i].asText());
        out.push_back(line);
      }
      // An empty line closes each query's rows, which keeps the tables apart and lets
      // expectedAfterUndo count them.
      out.push_back("");
    }
    return out;
  }
  // The books with the month's amounts of company 2 zeroed and its links gone.
  std::vector<std::string> expectedAfterUndo(int month) {
    std::vector<std::string> expected;
    std::string prefix = "2|" + std::to_string(month) + "|";
    // table counts the blank separators: 0 to 2 are commitments, liquidations and installments, 3
    // the orders, 4 the links, 5 revenue and 6 amendments.
    int table = 0;
    for (std::string line : books()) {
      if (line.empty()) {
        ++table;
      } else if (line.starts_with(prefix)) {
        if (table == 4) continue;  // links deleted
        // Orders keep their row but end unpaid and at zero, so a line such as 2|2|S|120.00 becomes
        // 2|2|N|0.00.
        if (table == 3)
          line = prefix + "N|0.00";
        else {
          std::size_t bar = line.find('|', prefix.size());
          line = prefix + "0.00" + (bar == std::string::npos ? "" : line.substr(bar));
        }
      }
      expected.push_back(line);
    }
    return expected;
  }
  // A carried-over commitment of the entity, liquidated and paid for its whole amount.
  std::int64_t carriedOver(const char* date, int amount) {
    // The row is inserted with key 0 and the key the database returns is used. The liquidation,
    // installment 1 and the link share that key, so each part can later be found by PKEMP.
    std::int64_t pkemp = (*db_->execute("INSERT INTO DESPES (PKEMP, NEMPG, TPEM, FICHA, DATAE, "
                                        "VADEM) VALUES (0, 0, 'EX', 8001, ?, ?) RETURNING PKEMP",
                                        {date, amount})
                               .returned)[0]
                             .asInt();
    db_->execute("INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (?, 1, ?, ?)",
                 {pkemp, date, amount});
    db_->execute("INSERT INTO DESSUB (PKEMP, NUMSUB, DATAE, VADEM) VALUES (?, 1, ?, ?)",
                 {pkemp, date, amount});
    // The order belongs to company 1, with COMP 'S' and a payment date equal to its date; its key
    // is read back to build the link.
    std::int64_t ordpg = (*db_->execute("INSERT INTO ORDPAG (ORDPG, EMPRESA, DATAE, DTPAG, VALOR, "
                                        "COMP) VALUES (0, 1, ?, ?, ?, 'S') RETURNING ORDPG",
                                        {date, date, amount})
                               .returned)[0]
                             .asInt();
    db_->execute("INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB, COMP) VALUES (?, ?, 1, 'S')",
                 {ordpg, pkemp});
    return pkemp;
  }
  std::string lock() { return sum("SELECT TRAVA FROM TABEMPRESA WHERE EMPRESA = 2"); }
  // In Firebird's system table, RDB$TRIGGER_INACTIVE is 0 for an active trigger, so any other
  // text, including none, counts as inactive.
  bool triggerActive() {
    return sum("SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = "
               "'TU_VIEWLIQ'") == "0";
  }
  // The statement texts are cached on this connection too: let the DDL see no use.
  void reconnect() {
    db_ = std::make_unique<db::Connection>(clientLibrary(), embedded(yearlyDatabaseFile()));
  }

  // Receives the interface's event number; it stays empty unless a test needs to act at a given
  // check.
  std::function<void(int)> pump;
  // Handed to the run as the credit order step; the tests use it to record its arguments or to
  // raise the cancel tag after the event checks.
  std::function<int(const incorporation::EntityCode&, int)> creditOrders;
  // When true, the run refuses before asking anything, as the first case of
  // GatesStopBeforeAnyChange shows.
  bool chdiario = false;
  // The cancel button tag the run reads through a pointer; 1 asks for a cancel.
  int tag = 0;
};

TEST_F(DeincorporationTest, UndoesTheMonthOnlyAndRestoresTheLock) {
  // Taken before the run, because the expected lines are derived from the booked state.
  std::vector<std::string> expected = expectedAfterUndo(2);
  std::string creditOrdersCall;
  creditOrders = [&](const incorporation::EntityCode& empresa, int month) {
    creditOrdersCall = empresa.text() + "/" + std::to_string(month);
    return 0;
  };
  EXPECT_EQ(undo(2), DeincorporationResult::Done);
  reconnect();
  EXPECT_EQ(books(), expected);
  // The last call to the credit order step named company 2 and month 2.
  EXPECT_EQ(creditOrdersCall, "2/2");
  EXPECT_EQ(lock(), "2018-02-28");
  EXPECT_TRUE(triggerActive());
  EXPECT_EQ(ui.lines(),
            (std::vector<std::string>{
                "[Atenção] Deseja realmente continuar com a desincorporação?",
                "[Atenção] Deseja realmente desincorporar o mês de Fevereiro?",
                "[Atenção] Deseja realmente desincorporar o mês Fevereiro referente a entidade "
                "CAMARA MUNICIPAL DE VALE VERDE?",
                "[Atenção] Desincorporação efetuada com sucesso!"}));

  // Booking the month again gives back the books of its first booking.
  db_->execute("UPDATE TABEMPRESA SET TRAVA = NULL WHERE EMPRESA = 2");
  // The lock is lifted so month 2 can be booked again on the undone books. The commitment,
  // liquidated and paid totals at the end of February are then compared with those of a rebuilt
  // fixture that booked the month only once.
  BookMonth(*db_, folder2, 2);
  auto situation = [&] {
    return sum(
        "SELECT SUM(VADEM) || '/' || SUM(VALIQ) || '/' || SUM(VAPAG) FROM "
        "CALCULA_SITUACAO('2018-02-28') A JOIN DESDIS F ON F.FICHA = A.FICHA WHERE "
        "F.EMPRESA = 2");
  };
  std::string rebooked = situation();
  // TearDown followed by SetUp rebuilds the fixture, so the second reading comes from a first
  // booking.
  BookedCityHallTest::TearDown();
  BookedCityHallTest::SetUp();
  book(2);
  EXPECT_EQ(situation(), rebooked);
}

// The payment step's progress runs to the number of the month's paid orders of the entity's
// commitments, not to its own cursor's rows (here one more: an order nothing links).
TEST_F(DeincorporationTest, ThePaymentStepIsSizedByTheMonthsPaidOrders) {
  db_->execute("UPDATE TABEMPRESA SET TRAVA = NULL WHERE EMPRESA = 2");
  // This order of company 2, dated in February, is linked to no commitment. It makes the count of
  // all the month's orders exceed the paid count, so the two sizings can be told apart.
  db_->execute(
      "INSERT INTO ORDPAG (ORDPG, CODIF, EMPRESA, DATAE, VALOR, COMP) VALUES (0, 1, 2, "
      "'2018-02-10', 10, 'N')");
  db_->execute("UPDATE TABEMPRESA SET TRAVA = '2018-02-28' WHERE EMPRESA = 2");
  // An order counts as paid when it links through EMPORD or SUBORD to a company 2 commitment
  // outside the 3211 accounts and DTPAG falls in February; DISTINCT counts an order once even when
  // it links several commitments.
  const std::string paid =
      "SELECT O.ORDPG FROM ORDPAG O JOIN DESPES P ON P.PKEMP IN (SELECT PKEMP FROM EMPORD E WHERE "
      "E.ORDPG = O.ORDPG UNION SELECT PKEMP FROM SUBORD S WHERE S.ORDPG = O.ORDPG) JOIN DESDIS D "
      "ON D.FICHA = P.FICHA WHERE D.EMPRESA = 2 AND COALESCE(D.BALCO, '') NOT STARTING WITH "
      "'3211' AND EXTRACT(MONTH FROM O.DTPAG) = 2";
  const std::string expected = sum("SELECT COUNT(DISTINCT ORDPG) FROM (" + paid + ")");
  ASSERT_NE(expected, "0");
  ASSERT_NE(expected, sum("SELECT COUNT(*) FROM ORDPAG WHERE EMPRESA = 2 AND EXTRACT(MONTH FROM "
                          "DATAE) = 2"));
  ASSERT_EQ(undo(2), DeincorporationResult::Done);
  std::optional<int> maximum;
  // The first wait entry with the payment status is checked; its maximum is the progress range the
  // step announced.
  for (const auto& entry : ui.transcript())
    if (entry.kind == ui::TranscriptEntry::Kind::Wait && entry.wait.status == "Estornando Pgtos") {
      maximum = entry.wait.maximum;
      break;
    }
  ASSERT_TRUE(maximum);
  EXPECT_EQ(std::to_string(*maximum), expected);
}

// January's liquidation carries an annulment: zeroing it passes only with TU_VIEWLIQ off.
TEST_F(DeincorporationTest, MonthsAreUndoneBackwardsDownToJanuary) {
  // February is undone first, since the run refuses a month while a later one is still
  // incorporated.
  ASSERT_EQ(undo(2), DeincorporationResult::Done);
  reconnect();
  // The only carried-over commitments are the two below: January's undo removes them whatever
  // their month.
  db_->execute("UPDATE TABEMPRESA SET TRAVA = NULL WHERE EMPRESA = 2");
  const std::string carried =
      "(SELECT D.PKEMP FROM DESPES D JOIN DESDIS F ON F.FICHA = D.FICHA WHERE F.EMPRESA = 2 AND "
      "F.BALCO STARTING WITH '3211')";
  // The link, installment and liquidation rows go before DESPES, because the subquery finds the
  // carried-over keys through DESPES and must still see them.
  for (const char* table : {"SUBORD", "DESSUB", "DESLIQ", "DESPES"})
    db_->execute(std::string("DELETE FROM ") + table + " WHERE PKEMP IN " + carried);
  // Taken before the two new commitments are added, so these lines hold only January's zeroed
  // books once they are gone.
  std::vector<std::string> expected = expectedAfterUndo(1);
  // Carried-over commitments: one the January run booked and that is now at zero, and one
  // opening the year.
  std::int64_t zero = carriedOver("2018-01-31", 0);
  std::int64_t opening = carriedOver("2017-12-31", 50);
  db_->execute("UPDATE TABEMPRESA SET TRAVA = '2018-02-28' WHERE EMPRESA = 2");
  db_.reset();
  EXPECT_EQ(undo(1), DeincorporationResult::Done) << ui.lines().back();
  reconnect();
  // After the run, no liquidation with an annulment reference (NUMSUBA) may keep a nonzero amount.
  EXPECT_EQ(sum("SELECT COUNT(*) FROM DESLIQ WHERE NUMSUBA IS NOT NULL AND VADEM <> 0"), "0");
  EXPECT_TRUE(triggerActive());
  // Of the two commitments, only the one dated 2017-12-31 remains in each table; the zero one
  // dated January is gone.
  for (const char* table : {"DESPES", "DESLIQ", "DESSUB", "SUBORD"})
    EXPECT_EQ(sum(std::string("SELECT LIST(PKEMP) FROM ") + table + " WHERE PKEMP IN (" +
                  std::to_string(zero) + ", " + std::to_string(opening) + ")"),
              std::to_string(opening))
        << table;
  // Without them, the books are January's zeroed.
  db_->execute("UPDATE TABEMPRESA SET TRAVA = NULL WHERE EMPRESA = 2");
  for (const char* table : {"SUBORD", "DESSUB", "DESLIQ", "DESPES"})
    db_->execute(std::string("DELETE FROM ") + table + " WHERE PKEMP = " + std::to_string(opening));
  // The orders carriedOver created under company 1 are removed as well, so the orders query
  // matches the expected lines.
  db_->execute("DELETE FROM ORDPAG WHERE EMPRESA = 1");
  EXPECT_EQ(books(), expected);
}

TEST_F(DeincorporationTest, GatesStopBeforeAnyChange) {
  struct Case {
    int month;
    bool chdiario;
    std::vector<std::string> answers;
    std::string last;
  };
  // Each case stops at a different gate: chdiario set, before any question; "nao" to the first or
  // the second question; month 1 while month 2 is still incorporated, after two answers; "nao" to
  // the third question.
  const Case cases[] = {
      {2,
       true,
       {},
       "[Atenção] A desincorporação não funciona apenas para alguns itens marcados! "
       "Sempre desincorpora todo conteúdo do mês!"},
      {2, false, {"nao"}, "[Atenção] Deseja realmente continuar com a desincorporação?"},
      {2, false, {"sim", "nao"}, "[Atenção] Deseja realmente desincorporar o mês de Fevereiro?"},
      {1,
       false,
       {"sim", "sim"},
       "[Atenção] Primeiramente devem ser desincorporados os meses superiores a esse! Pois já "
       "existe incorporação até o mês 2. Portanto é necessário primeiramente desincorporar o mês "
       "2."},
      {2,
       false,
       {"sim", "sim", "nao"},
       "[Atenção] Deseja realmente desincorporar o mês Fevereiro referente a entidade CAMARA "
       "MUNICIPAL DE VALE VERDE?"},
  };
  std::vector<std::string> before = books();
  for (const Case& c : cases) {
    // chdiario is a field and outlives a case, so each case sets it.
    chdiario = c.chdiario;
    EXPECT_EQ(undo(c.month, c.answers), DeincorporationResult::Refused) << c.last;
    EXPECT_EQ(ui.lines().back(), c.last);
  }
  // None of the refused runs changed the books.
  EXPECT_EQ(books(), before);
}

TEST_F(DeincorporationTest, CancelConfirmedAtAnyCheckRollsEverythingBack) {
  std::vector<std::string> before = books();
  // The run's own number of checks, to cancel at the first, a middle and the last.
  ASSERT_EQ(undo(2), DeincorporationResult::Done);
  int pumps = ui.processEventsCount();
  // Tearing down discards the completed run, and each pass then starts from a fresh SetUp.
  BookedCityHallTest::TearDown();
  // Cancels at the second check, the middle one and the last: with 40 checks, k takes 2, 20 and
  // 40.
  for (int k : {2, pumps / 2, pumps}) {
    SetUp();
    // k is captured by value so each pump keeps its own pass's index; the tag raised at call k
    // brings the cancel question, and the fourth "sim" confirms it.
    pump = [&, k](int n) {
      if (n == k) tag = 1;
    };
    tag = 0;
    EXPECT_EQ(undo(2, {"sim", "sim", "sim", "sim"}), DeincorporationResult::Cancelled) << k;
    EXPECT_EQ(ui.lines().back(), "[CANCELADA!!!] Desincorporação cancelada pelo usuário!");
    reconnect();
    EXPECT_EQ(books(), before) << k;
    EXPECT_EQ(lock(), "2018-02-28");
    EXPECT_TRUE(triggerActive()) << k;
    BookedCityHallTest::TearDown();
  }
  // Sets up again so the framework's own TearDown finds a fixture to close.
  SetUp();
}

TEST_F(DeincorporationTest, NoToTheCancelGoesOnAndACancelAfterTheLastCheckIsAsked) {
  std::vector<std::string> expected = expectedAfterUndo(2);
  // The tag goes up at the third check and the fourth answer, "nao", declines the cancel, so the
  // run ends as a normal undo.
  pump = [&](int n) {
    if (n == 3) tag = 1;
  };
  EXPECT_EQ(undo(2, {"sim", "sim", "sim", "nao"}), DeincorporationResult::Done);
  reconnect();
  EXPECT_EQ(books(), expected);

  BookedCityHallTest::TearDown();
  SetUp();
  std::vector<std::string> before = books();
  pump = {};
  // Here the tag is raised from inside the credit order step, after the last event check; the
  // cancel question is still asked before the run ends, and "sim" rolls everything back.
  creditOrders = [&](const incorporation::EntityCode&, int) {
    tag = 1;
    return 0;
  };
  EXPECT_EQ(undo(2, {"sim", "sim", "sim", "sim"}), DeincorporationResult::Cancelled);
  // The cancel question is the line just before the cancel notice.
  EXPECT_EQ(ui.lines().end()[-2], "[Cancelar?] Cancelar Desincorporação?");
  reconnect();
  EXPECT_EQ(books(), before);
}

// A revenue row that cannot be zeroed, or a reversing deposit the database refuses, is one row
// left to undo: the rest is committed and no success is told.
enum class Refused { RevenueRow, Deposit };

// Runs the refused-row test once for each kind of refusal.
class RefusedUndoRow : public DeincorporationTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedUndoRow, IsCountedAndTheRestCommitted) {
  // The first revenue entry of company 2 on the last day of February is the row the trigger
  // refuses in the RevenueRow case.
  std::string nlanc = sum(
      "SELECT MIN(R.NLANC) FROM RECEIT R JOIN RECDIS F ON F.FICHA = R.FICHA WHERE F.EMPRESA = 2 "
      "AND R.DTLAN = '2018-02-28'");
  const bool revenueRow = GetParam() == Refused::RevenueRow;
  // Only that row keeps its amount when it is refused; when the deposit is refused, the revenue
  // still reaches 0.00.
  const std::string revenueLeft =
      revenueRow ? sum("SELECT VAREC FROM RECEIT WHERE NLANC = " + nlanc) : "0.00";
  db_->execute("CREATE EXCEPTION TESTE_RECUSA 'recusado'");
  // A trigger raising a test exception refuses either updates of that one revenue row or every
  // insert into ORDCRE.
  db_->execute(revenueRow ? "CREATE TRIGGER TESTE_RECUSA FOR RECEIT BEFORE UPDATE AS BEGIN IF "
                            "(OLD.NLANC = " +
                                nlanc + ") THEN EXCEPTION TESTE_RECUSA; END"
                          : "CREATE TRIGGER TESTE_RECUSA FOR ORDCRE BEFORE INSERT AS BEGIN "
                            "EXCEPTION TESTE_RECUSA; END");
  reconnect();
  // The real reconciliation runs so that the reversing deposit reaches the ORDCRE insert the
  // trigger refuses.
  creditOrders = incorporation::CreditOrderReconciliation(dm(), ui);
  EXPECT_EQ(undo(2), DeincorporationResult::Partial);
  EXPECT_EQ(ui.lines().back(),
            "[Atenção] Ainda constam 1 registros com informações para desincorporar! Clique "
            "para desincorporar novamente!");
  for (const std::string& line : ui.lines())
    EXPECT_EQ(line.find("sucesso"), std::string::npos) << line;
  reconnect();
  EXPECT_EQ(sum("SELECT SUM(R.VAREC) FROM RECEIT R JOIN RECDIS F ON F.FICHA = R.FICHA WHERE "
                "F.EMPRESA = 2 AND R.DTLAN = '2018-02-28'"),
            revenueLeft);
  // The commitments of the last day of February are zeroed even so, showing the rest of the undo
  // was committed.
  EXPECT_EQ(sum("SELECT SUM(VADEM) FROM DESPES WHERE DATAE = '2018-02-28'"), "0.00");
}

INSTANTIATE_TEST_SUITE_P(Rows, RefusedUndoRow,
                         ::testing::Values(Refused::RevenueRow, Refused::Deposit),
                         [](const auto& info) {
                           // Gives each instance a readable name in place of an index.
                           return info.param == Refused::RevenueRow ? "RevenueRow" : "Deposit";
                         });

TEST_F(DeincorporationTest, TheTriggerIsActiveAfterAnErrorWhileOffAndWhenFoundInactive) {
  std::vector<std::string> before = books();
  // The pump looks back for the latest wait entry and throws only while it reads "Zerando Empenhos
  // [-]", so the failure lands during the zeroing of commitments; at any other point it returns at
  // the first wait it finds.
  pump = [&](int) {
    for (auto it = ui.transcript().rbegin(); it != ui.transcript().rend(); ++it)
      if (it->kind == ui::TranscriptEntry::Kind::Wait) {
        if (it->wait.status == "Zerando Empenhos [-]") throw std::runtime_error("queda");
        return;
      }
  };
  // The exception comes out of Desincorporar, yet the trigger, the books and the lock are found as
  // before.
  EXPECT_THROW(undo(2), std::runtime_error);
  reconnect();
  EXPECT_TRUE(triggerActive());
  EXPECT_EQ(books(), before);
  EXPECT_EQ(lock(), "2018-02-28");

  // Switched off by hand before the run, the trigger must still end up on.
  db_->execute("ALTER TRIGGER TU_VIEWLIQ INACTIVE");
  reconnect();
  ASSERT_FALSE(triggerActive());
  pump = {};
  EXPECT_EQ(undo(2), DeincorporationResult::Done);
  reconnect();
  EXPECT_TRUE(triggerActive());
}

// A switch is committed at once, while the undo's transaction is still open, and the statements
// the undo's connection prepared before it are not used after it.
TEST_F(DeincorporationTest, TheTriggerSwitchIsCommittedAtOnceAndDropsCachedStatements) {
  // The undo's own connection, with a transaction held open as during a run.
  db::Connection& main = dm().Conexao.db();
  db::Transaction undo(main);
  // Running a query caches a statement, so the count can be seen to fall.
  main.queryOne("SELECT COUNT(*) FROM VIEWLIQ");
  ASSERT_GT(main.cachedStatementCount(), 0u);
  db_.reset();
  incorporation::ViewliqTrigger trigger(main, dm().Conexao.LibraryName, dm().Conexao.Params);
  trigger.setActive(false);
  EXPECT_EQ(main.cachedStatementCount(), 0u);
  // A new connection sees the trigger off while the transaction is still open, so the switch was
  // committed on its own.
  reconnect();
  EXPECT_FALSE(triggerActive());
  db_.reset();
  trigger.setActive(true);
  reconnect();
  EXPECT_TRUE(triggerActive());
  // The transaction is rolled back at the end, having nothing of its own to keep.
  undo.rollback();
}

}  // namespace
}  // namespace incorpora::testing
