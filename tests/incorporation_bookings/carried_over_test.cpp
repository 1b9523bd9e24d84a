/*
 * Tests the carried-over pieces one at a time: clearing an entity's carried-over records, finding
 * its carried-over allocation and a group's live commitment, deciding excess liquidation, writing
 * a group's commitment, the month's liquidation, payment, reduction and annulment, and the default
 * source group and tie. The CarriedOver fixture books a commitment on an extra-budget allocation
 * and turns that allocation into the entity's processed carried-over allocation.
 * CarriedOverCommitment works on the allocations already in the database and adds groupSums to
 * read a group's totals. Most tests run each step twice and compare bookingRows to show a re-run
 * rewrites instead of adding. They also compare cityHallRows to show the city hall's own books are
 * untouched, and they read the messages the run reports.
 */
#include <gtest/gtest.h>

#include "booking_fixture.h"
#include "incorporation/carried_over/carried_over_annulment.h"
#include "incorporation/carried_over/carried_over_clear.h"
#include "incorporation/carried_over/carried_over_commitment.h"
#include "incorporation/carried_over/carried_over_defaults.h"
#include "incorporation/carried_over/carried_over_lookup.h"
#include "incorporation/carried_over/carried_over_payment.h"
#include "incorporation/carried_over/carried_over_reduction.h"

namespace incorpora::testing {
namespace {

using incorporation::CarriedOverGroup;

// An extra-budget allocation of the entity turned into its processed carried-over allocation,
// holding January's commitment of the group below (500 committed, 300 liquidated, 200 paid)
// and February's annulment of it.
class CarriedOver : public BookingTest {
 protected:
  // The order matters: the booking and its annulment are made while the allocation is still
  // extra-budget. Only then are the group columns and the carried-over account set, so the lookups
  // and clearing see a carried-over allocation with two months of history.
  void SetUp() override {
    BookingTest::SetUp();
    // If the base setup failed fatally, the database is not ready and the steps below would only
    // add noise.
    if (HasFatalFailure()) return;
    ficha = extraAllocation();
    book("EX", ficha, 1, "500.00", "300.00", "200.00");
    // The annulment below and the lookup test refer to the commitment by this key. MAX takes the
    // highest PKEMP among the allocation's commitment rows, which is read before the annulment
    // adds another row.
    pkemp = scalar("SELECT MAX(PKEMP) FROM DESPES WHERE FICHA = ?", {std::stoll(ficha)}).asInt();
    annul(ficha, pkemp, 2, {money("500.00"), money("300.00"), money("200.00")});
    // The update has no PKEMP filter, so it stamps every DESPES row of the allocation, the
    // annulment included, with the key of the fixture's group.
    unlocked(
        "UPDATE DESPES SET ANO_RESTO = '2016', CODLO_ANT = '020100', CFPRO_ANT = "
        "'04.122.0001.2001', CATEC_ANT = '3.3.90.39' WHERE FICHA = ?",
        {std::stoll(ficha)});
    // Every carried-over query in these tests selects allocations by BALCO STARTING WITH '3211'.
    // RPROC 'S' makes this allocation the processed one.
    db_->execute("UPDATE DESDIS SET BALCO = '321101', RPROC = 'S' WHERE FICHA = ?",
                 {std::stoll(ficha)});
  }

  // A change of the entity's commitments made by the test, its lock lifted meanwhile.
  void unlocked(const std::string& sql, const db::Params& params) {
    // The saved value is written back afterwards, even when it is NULL, so TRAVA ends as it
    // started.
    db::Value lock = scalar("SELECT TRAVA FROM TABEMPRESA WHERE EMPRESA = 2");
    db_->execute("UPDATE TABEMPRESA SET TRAVA = NULL WHERE EMPRESA = 2");
    db_->execute(sql, params);
    db_->execute("UPDATE TABEMPRESA SET TRAVA = ? WHERE EMPRESA = 2", {lock});
  }

  // Adds up the allocation's commitments plus the installments, liquidations, order links and
  // notes hanging from them. A result of zero means that nothing of the allocation is left in any
  // of those tables.
  std::int64_t carriedRows() {
    const std::string of = "(SELECT PKEMP FROM DESPES WHERE FICHA = ?)";
    const db::Params f{std::stoll(ficha)};
    return count("SELECT COUNT(*) FROM DESPES WHERE FICHA = ?", f) +
           count("SELECT COUNT(*) FROM DESSUB WHERE PKEMP IN " + of, f) +
           count("SELECT COUNT(*) FROM DESLIQ WHERE PKEMP IN " + of, f) +
           count("SELECT COUNT(*) FROM SUBORD WHERE PKEMP IN " + of, f) +
           count("SELECT COUNT(*) FROM NOTA WHERE PKEMP IN " + of, f);
  }

  // Kept as text because it comes from extraAllocation, and turned into a number with stoll for
  // each query.
  std::string ficha;
  std::int64_t pkemp = 0;
  // Matches the four columns written by SetUp's update, so lookups of this group find the
  // fixture's commitment.
  const CarriedOverGroup group{"2016", "020100", "04.122.0001.2001", "3.3.90.39"};
};

// The orders that paid only the cleared commitments go with their bank movements; an order that
// also pays another commitment stays, reopened.
TEST_F(CarriedOver, MonthOneClearsTheEntitysCarriedOverRecordsAndNothingElse) {
  // A budget allocation of the entity, with its own commitment, liquidation and payment, that
  // clearing must leave exactly as it was.
  std::string budget = budgetAllocation();
  book("OR", budget, 1, "400.00", "100.00", "50.00");
  ASSERT_GT(carriedRows(), 0);
  // Makes sure the annulment (a negative VADEM) is among the rows that must be cleared.
  ASSERT_GT(count("SELECT COUNT(*) FROM DESPES WHERE FICHA = ? AND VADEM < 0", {std::stoll(ficha)}),
            0);
  auto orders = rows(
      "SELECT DISTINCT ORDPG FROM SUBORD WHERE PKEMP IN (SELECT PKEMP FROM DESPES WHERE FICHA = "
      "?) ORDER BY ORDPG",
      {std::stoll(ficha)});
  // At least two orders are needed: the first becomes the shared order and the rest must
  // disappear. The second one is checked to have bank movements, so their removal is really
  // tested.
  ASSERT_GE(orders.size(), 2u);
  ASSERT_GT(count("SELECT COUNT(*) FROM CHEQORD WHERE ORDPG = ?", {orders[1][0]}), 0);
  const db::Value shared = orders[0][0];
  auto installment = rows(
      "SELECT FIRST 1 PKEMP, NUMSUB FROM DESSUB WHERE PKEMP IN (SELECT PKEMP FROM DESPES WHERE "
      "FICHA = ?)",
      {std::stoll(budget)});
  ASSERT_EQ(installment.size(), 1u);
  // Links the first order to an installment of the budget commitment too. That order then pays
  // something that is not cleared, and it must survive with COMP 'N'.
  db_->execute("INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB, COMP) VALUES (?, ?, ?, 'N')",
               {shared, installment[0][0], installment[0][1]});
  const auto sharedMovements =
      rows("SELECT * FROM CHEQORD WHERE ORDPG = ? ORDER BY CHEQORD", {shared});
  auto own = cityHallRows();
  auto budgetRows =
      rows("SELECT * FROM DESPES WHERE FICHA = ? ORDER BY PKEMP", {std::stoll(budget)});
  // The second pass runs on an entity that is already cleared and must find the same state as the
  // first.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    incorporation::clearCarriedOver(session->dm(), incorporation::EntityCode{2});
    EXPECT_EQ(carriedRows(), 0);
    EXPECT_EQ(scalar("SELECT COMP FROM ORDPAG WHERE ORDPG = ?", {shared}).asText(), "N");
    EXPECT_EQ(rows("SELECT * FROM CHEQORD WHERE ORDPG = ? ORDER BY CHEQORD", {shared}),
              sharedMovements);
    // Starts at index 1 because index 0 is the shared order, which stays.
    for (std::size_t i = 1; i < orders.size(); ++i) {
      EXPECT_EQ(count("SELECT COUNT(*) FROM ORDPAG WHERE ORDPG = ?", {orders[i][0]}), 0);
      EXPECT_EQ(count("SELECT COUNT(*) FROM CHEQORD WHERE ORDPG = ?", {orders[i][0]}), 0);
    }
    EXPECT_EQ(cityHallRows(), own);
    EXPECT_EQ(rows("SELECT * FROM DESPES WHERE FICHA = ? ORDER BY PKEMP", {std::stoll(budget)}),
              budgetRows);
  }
  // The entity is left without an order or bank movement that nothing pays.
  EXPECT_EQ(count("SELECT COUNT(*) FROM ORDPAG O WHERE O.EMPRESA = 2 AND NOT EXISTS (SELECT 1 FROM "
                  "SUBORD L WHERE L.ORDPG = O.ORDPG) AND NOT EXISTS (SELECT 1 FROM EMPORD L WHERE "
                  "L.ORDPG = O.ORDPG)"),
            0);
}

// Moves the carried-over allocation to company 1, then clears company 1: nothing may change.
// isCityHall must answer true for 1 and false for 2.
TEST_F(CarriedOver, TheCityHallIsNeverClearedIntoItself) {
  db_->execute("UPDATE DESDIS SET EMPRESA = 1 WHERE FICHA = ?", {std::stoll(ficha)});
  auto before = bookingRows();
  incorporation::clearCarriedOver(session->dm(), incorporation::EntityCode{1});
  EXPECT_EQ(bookingRows(), before);
  EXPECT_TRUE(incorporation::isCityHall(session->dm(), incorporation::EntityCode{1}));
  EXPECT_FALSE(incorporation::isCityHall(session->dm(), incorporation::EntityCode{2}));
}

TEST_F(CarriedOver, LooksUpOnlyTheLiveCommitmentOfTheGroupInTheRightAllocation) {
  app::TDM& dm = session->dm();
  const std::string first =
      "SELECT MIN(FICHA) FROM DESDIS WHERE EMPRESA = 2 AND BALCO STARTING WITH '3211' AND ";
  // The expected allocation is the lowest FICHA among the entity's 3211 allocations. The processed
  // flag asks for RPROC 'S', and the unprocessed one for a NULL or 'N' RPROC.
  EXPECT_EQ(incorporation::carriedOverAllocation(dm, 2, true),
            scalar(first + "RPROC = 'S'").asInt());
  EXPECT_EQ(incorporation::carriedOverAllocation(dm, 2, false),
            scalar(first + "COALESCE(RPROC, 'N') = 'N'").asInt());
  struct Case {
    CarriedOverGroup group;
    bool found;
  };
  // Each case after the first changes exactly one part of the key, so a match needs all four
  // parts: year, CODLO, CFPRO and CATEC.
  const std::vector<Case> cases = {{group, true},
                                   {{"2015", group.CODLO, group.CFPRO, group.CATEC}, false},
                                   {{group.ANO_RESTO, "020200", group.CFPRO, group.CATEC}, false},
                                   {{group.ANO_RESTO, group.CODLO, "x", group.CATEC}, false},
                                   {{group.ANO_RESTO, group.CODLO, group.CFPRO, "3.1"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group.ANO_RESTO + c.group.CODLO + c.group.CFPRO + c.group.CATEC);
    auto found = incorporation::carriedOverCommitment(dm, std::stoll(ficha), c.group);
    ASSERT_EQ(found.has_value(), c.found);
    if (found) {
      EXPECT_EQ(found->PKEMP, pkemp);
    }
  }
  // With its amount set to zero the commitment still matches the group, yet the lookup no longer
  // returns it.
  unlocked("UPDATE DESPES SET VADEM = 0 WHERE PKEMP = ?", {pkemp});
  EXPECT_FALSE(incorporation::carriedOverCommitment(dm, std::stoll(ficha), group));
}

// The fourth argument is the amount compared with the commitment's liquidations. The call returns
// true only at February's end with 0.00, while 300.00 at February's end and 0.00 at January's end
// both return false.
TEST_F(CarriedOver, ExcessLiquidationIsDecidedForEveryRow) {
  app::TDM& dm = session->dm();
  const text::Date february = monthEndDate(2);
  EXPECT_TRUE(incorporation::excessLiquidation(dm, pkemp, february, money("0.00")));
  EXPECT_FALSE(incorporation::excessLiquidation(dm, pkemp, february, money("300.00")));
  EXPECT_FALSE(incorporation::excessLiquidation(dm, pkemp, monthEndDate(1), money("0.00")));
}

}  // namespace
}  // namespace incorpora::testing

namespace incorpora::testing {
namespace {

// The group's commitment as the test sums it: committed, and liquidated by its liquidations.
class CarriedOverCommitment : public BookingTest {
 protected:
  // Sums every DESPES row of the group (commitments and annulments), the liquidations of those
  // commitments, and the VAPAG of their installments. COALESCE makes a group with no rows read as
  // 0, 0, 0.
  Situation groupSums(std::int64_t ficha, const CarriedOverGroup& g) {
    const std::string of =
        "FROM DESPES D WHERE D.FICHA = ? AND D.ANO_RESTO = ? AND D.CODLO_ANT = ? AND "
        "D.CFPRO_ANT = ? AND D.CATEC_ANT = ?";
    const db::Params key{ficha, g.ANO_RESTO, g.CODLO, g.CFPRO, g.CATEC};
    return {scalar("SELECT COALESCE(SUM(D.VADEM), 0) " + of, key).asCurrency(),
            scalar("SELECT COALESCE(SUM(L.VADEM), 0) FROM DESLIQ L WHERE L.PKEMP IN (SELECT "
                   "D.PKEMP " +
                       of + ")",
                   key)
                .asCurrency(),
            scalar("SELECT COALESCE(SUM(S.VAPAG), 0) FROM DESSUB S WHERE S.PKEMP IN (SELECT "
                   "D.PKEMP " +
                       of + ")",
                   key)
                .asCurrency()};
  }
};

// Three groups written twice. The last one is committed for 0.00 and must sum to nothing, while
// the 2016 group must end with exactly one 'EX' row dated 31 December 2017 after both runs.
TEST_F(CarriedOverCommitment, OneCommitmentPerGroupDatedOnTheLastDayOfTheYearBefore) {
  struct Case {
    CarriedOverGroup group;
    const char* committed;
    const char* liquidated;
  };
  const std::vector<Case> cases = {
      {{"2016", "020100", "04.122.0001.2001", "3.3.90.39"}, "1000.00", "800.00"},
      {{"2017", "020100", "04.122.0001.2001", "3.3.90.39"}, "250.00", "0.00"},
      {{"2017", "020200", "04.122.0001.2001", "3.3.90.39"}, "0.00", "0.00"}};
  // Dereferenced without a check: the database must already hold a processed carried-over
  // allocation for company 2.
  std::int64_t ficha = *incorporation::carriedOverAllocation(session->dm(), 2, true);
  auto own = cityHallRows();
  std::vector<std::vector<db::Value>> first;
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    for (const Case& c : cases)
      incorporation::GERAEMPENHO_RP(session->context(), ficha, c.group, money(c.committed),
                                    money(c.liquidated), "31/12/2017", kDetail,
                                    {"01", "110", "000"});
    for (const Case& c : cases) {
      SCOPED_TRACE(c.group.ANO_RESTO + c.group.CODLO);
      EXPECT_EQ(groupSums(ficha, c.group),
                (Situation{money(c.committed), money(c.liquidated), money("0.00")}));
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM DESPES WHERE FICHA = ? AND ANO_RESTO = '2016' AND "
                    "DATAE = '2017-12-31' AND TPEM = 'EX'",
                    {ficha}),
              1);
    EXPECT_EQ(cityHallRows(), own);
    if (run == 1)
      first = bookingRows();
    else
      EXPECT_EQ(bookingRows(), first);
  }
  EXPECT_TRUE(messageTexts().empty());
}

// A new commitment is named as none (0) and a rewritten one by its NEMPG, PKEMP and amount as
// the database holds them; the balance is the committed amount, nothing sub-committed.
TEST_F(CarriedOverCommitment, ARefusedFirstLiquidationNamesTheCommitmentFoundBefore) {
  // The trigger refuses any liquidation of exactly 777, so the liquidation step fails while the
  // commitment step can succeed. The session is built again after this DDL.
  db_->execute("CREATE EXCEPTION TESTE_RECUSA 'recusado'");
  db_->execute(
      "CREATE TRIGGER TESTE_RECUSA FOR DESLIQ BEFORE INSERT OR UPDATE AS BEGIN IF (NEW.VADEM = "
      "777) THEN EXCEPTION TESTE_RECUSA; END");
  session = std::make_unique<BookingSession>(watch, folder);
  const CarriedOverGroup group{"2017", "020100", "04.122.0001.2001", "3.3.90.39"};
  std::int64_t ficha = *incorporation::carriedOverAllocation(session->dm(), 2, true);
  // The expected refusal box: the allocation, the commitment as a number and PKEMP, the
  // commitment's current value in Brazilian money format, and the refused 777,00.
  auto m2 = [&](const std::string& commitment, const char* amount) {
    return "Atenção:<ERRO AO GERAR A LIQUIDAÇÃO PARA A FICHA " + std::to_string(ficha) +
           "> \rNº EMPENHO: " + commitment + ")\rVALOR ATUAL DO EMPENHO:      " + amount +
           "\rVALOR LIQUIDADO A INCORPORAR:777,00\r" + kTail + " \r";
  };
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    // Each run starts with a new WatchingUi, and the check reads the last message recorded.
    watch = WatchingUi();
    incorporation::GERAEMPENHO_RP(session->context(), ficha, group, money("1000.00"),
                                  money("777.00"), "31/12/2017", kDetail, {"01", "110", "000"});
    auto commitment = rows(
        "SELECT PKEMP, NEMPG, VADEM, SALDOSUB, SUBEMPENHADO FROM DESPES WHERE FICHA = ?", {ficha});
    ASSERT_EQ(commitment.size(), 1u);
    // The refused liquidation leaves the commitment whole: VADEM and SALDOSUB at 1,000.00 and
    // nothing sub-committed.
    EXPECT_EQ(commitment[0][2].asCurrency(), money("1000.00"));
    EXPECT_EQ(commitment[0][3].asCurrency(), money("1000.00"));
    EXPECT_EQ(commitment[0][4].asCurrency(), money("0.00"));
    const std::string named =
        run == 1 ? "0   (PKEMP: 0"
                 : commitment[0][1].asText() + "   (PKEMP: " + commitment[0][0].asText();
    auto texts = messageTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), m2(named, run == 1 ? "0,00" : "1.000,00"));
  }
}

// The month's liquidation refused: the database's text, then M2; the installment hangs from the
// commitment's last liquidation and is paid.
TEST_F(CarriedOverCommitment, ARefusedMonthLiquidationShowsTheDatabasesTextThenM2AndPaysOn) {
  // The same trigger as above: here December's 100.00 liquidation is accepted and only February's
  // 777.00 is refused.
  db_->execute("CREATE EXCEPTION TESTE_RECUSA 'recusado'");
  db_->execute(
      "CREATE TRIGGER TESTE_RECUSA FOR DESLIQ BEFORE INSERT OR UPDATE AS BEGIN IF (NEW.VADEM = "
      "777) THEN EXCEPTION TESTE_RECUSA; END");
  session = std::make_unique<BookingSession>(watch, folder);
  const CarriedOverGroup group{"2017", "020100", "04.122.0001.2001", "3.3.90.39"};
  std::int64_t ficha = *incorporation::carriedOverAllocation(session->dm(), 2, true);
  incorporation::GERAEMPENHO_RP(session->context(), ficha, group, money("1000.00"), money("100.00"),
                                "31/12/2017", kDetail, {"01", "110", "000"});
  std::int64_t pkemp = incorporation::carriedOverCommitment(session->dm(), ficha, group)->PKEMP;
  incorporation::BAIXAEMPENHO_RP(session->context(), ficha, kAccount, pkemp, kDetail,
                                 money("777.00"), money("50.00"), monthEnd(2), kDetail,
                                 group.CATEC);
  auto texts = messageTexts();
  // There are exactly two messages: the database's exception text with 'recusado', then the
  // liquidation box, matched by its prefix only.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("recusado"), std::string::npos) << texts[0];
  EXPECT_EQ(
      texts[1].rfind(
          "Atenção:<ERRO AO GERAR A LIQUIDAÇÃO PARA A FICHA " + std::to_string(ficha) + ">", 0),
      0u)
      << texts[1];
  // The payment still goes through: one installment on 28 February hangs from liquidation 1, which
  // is December's, and pays 50.00.
  auto installment =
      rows("SELECT NUMLIQ, VAPAG FROM DESSUB WHERE PKEMP = ? AND DATAE = '2018-02-28'", {pkemp});
  ASSERT_EQ(installment.size(), 1u);
  EXPECT_EQ(installment[0][0].asInt(), 1);
  EXPECT_EQ(installment[0][1].asCurrency(), money("50.00"));
}

// The month's installment refused: M3 names the commitment as the database holds it, M4 the
// group's category, and no order is written.
TEST_F(CarriedOverCommitment, ARefusedInstallmentShowsM3ThenM4AndWritesNoOrder) {
  const CarriedOverGroup group{"2017", "020100", "04.122.0001.2001", "3.3.90.39"};
  // Uses the unprocessed allocation. The first call liquidates 300.00 without paying, so a
  // liquidation balance exists when the payment is tried.
  std::int64_t ficha = *incorporation::carriedOverAllocation(session->dm(), 2, false);
  incorporation::GERAEMPENHO_RP(session->context(), ficha, group, money("1000.00"), money("0.00"),
                                "31/12/2017", kDetail, {"01", "110", "000"});
  auto commitment = rows("SELECT PKEMP, NEMPG FROM DESPES WHERE FICHA = ?", {ficha});
  ASSERT_EQ(commitment.size(), 1u);
  const std::int64_t pkemp = commitment[0][0].asInt();
  incorporation::BAIXAEMPENHO_RP(session->context(), ficha, kAccount, pkemp, kDetail,
                                 money("300.00"), money("0.00"), monthEnd(2), kDetail, group.CATEC);
  const std::int64_t orders = count("SELECT COUNT(*) FROM ORDPAG");
  // Every CADCLI row is blocked for banking to make the installment fail, and unblocked right
  // after the call.
  db_->execute("UPDATE CADCLI SET BLOQBANCO = 'S'");
  incorporation::BAIXAEMPENHO_RP(session->context(), ficha, kAccount, pkemp, kDetail,
                                 money("300.00"), money("200.00"), monthEnd(2), kDetail,
                                 group.CATEC);
  db_->execute("UPDATE CADCLI SET BLOQBANCO = 'N'");
  auto texts = messageTexts();
  ASSERT_GE(texts.size(), 2u);
  const std::string f = std::to_string(ficha);
  // The second-to-last message names the commitment as stored, with a balance of 300,00 and the
  // 200,00 that was to be paid.
  EXPECT_EQ(
      texts[texts.size() - 2],
      "Atenção:<ERRO AO GERAR A PARCELA DE PAGAMENTO PARA A FICHA " + f + "> \rNº EMPENHO: " +
          commitment[0][1].asText() + "   (PKEMP: " + commitment[0][0].asText() +
          ")\rSALDO DA LIQUIDAÇÃO PARA PARCELAR:      300,00\rVALOR PAGO A INCORPORAR:200,00\r" +
          kTail + "\r");
  // The last message gives the allocation, the month-end date, the group's CATEC and the amount
  // not paid.
  EXPECT_EQ(texts.back(),
            "Atenção: O Erro ocorrido impossibilitou a geraçao do Empenho para os Seguintes Dados "
            "Ficha:" +
                f + " Data:28/02/2018 CATEC:3.3.90.39 Valor:200,00 ");
  // The order count taken before the refused call must not grow.
  EXPECT_EQ(count("SELECT COUNT(*) FROM ORDPAG"), orders);
}

TEST_F(CarriedOverCommitment, TheMonthsLiquidationAndPaymentAreRecordedOnceWithAPaidOrder) {
  const CarriedOverGroup group{"2017", "020100", "04.122.0001.2001", "3.3.90.39"};
  std::int64_t ficha = *incorporation::carriedOverAllocation(session->dm(), 2, false);
  incorporation::GERAEMPENHO_RP(session->context(), ficha, group, money("1000.00"), money("0.00"),
                                "31/12/2017", kDetail, {"01", "110", "000"});
  std::int64_t pkemp = incorporation::carriedOverCommitment(session->dm(), ficha, group)->PKEMP;
  struct Case {
    const char* liquidated;
    const char* paid;
  };
  // The same month three times: twice with 200.00 paid, then with nothing paid. The group must
  // show each call's own amounts, not their sum.
  const std::vector<Case> cases = {{"300.00", "200.00"}, {"300.00", "200.00"}, {"300.00", "0.00"}};
  auto own = cityHallRows();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.liquidated) + "/" + c.paid);
    incorporation::BAIXAEMPENHO_RP(session->context(), ficha, kAccount, pkemp, kDetail,
                                   money(c.liquidated), money(c.paid), monthEnd(2), kDetail,
                                   group.CATEC);
    EXPECT_EQ(groupSums(ficha, group),
              (Situation{money("1000.00"), money(c.liquidated), money(c.paid)}));
    // A single liquidation row after every call, so each call restates the liquidation rather than
    // adding one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DESLIQ WHERE PKEMP = ?", {pkemp}), 1);
    EXPECT_EQ(cityHallRows(), own);
  }
  // After all three calls exactly one installment dated 28 February remains.
  EXPECT_EQ(count("SELECT COUNT(*) FROM DESSUB WHERE PKEMP = ? AND DATAE = '2018-02-28'", {pkemp}),
            1);
  EXPECT_TRUE(messageTexts().empty());
}

TEST_F(CarriedOverCommitment, APaidMonthHasItsPaidOrderAndBankMovement) {
  const CarriedOverGroup group{"2017", "020100", "04.122.0001.2001", "3.3.90.39"};
  std::int64_t ficha = *incorporation::carriedOverAllocation(session->dm(), 2, false);
  incorporation::GERAEMPENHO_RP(session->context(), ficha, group, money("1000.00"), money("0.00"),
                                "31/12/2017", kDetail, {"01", "110", "000"});
  std::int64_t pkemp = incorporation::carriedOverCommitment(session->dm(), ficha, group)->PKEMP;
  incorporation::BAIXAEMPENHO_RP(session->context(), ficha, kAccount, pkemp, kDetail,
                                 money("300.00"), money("300.00"), monthEnd(2), kDetail,
                                 group.CATEC);
  // The order is found through its SUBORD link to the commitment. Its bank movements are summed in
  // the query.
  auto order = rows(
      "SELECT O.COMP, O.DTPAG, (SELECT SUM(C.VALOR) FROM CHEQORD C WHERE C.ORDPG = O.ORDPG) FROM "
      "ORDPAG O JOIN SUBORD L ON L.ORDPG = O.ORDPG WHERE L.PKEMP = ?",
      {pkemp});
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0][0].asText(), "S");
  EXPECT_EQ(order[0][1].asText(), "2018-02-28");
  EXPECT_EQ(order[0][2].asCurrency(), money("300.00"));
}

// A group committed for 1,000.00 on 31 December that the entity carries for less.
TEST_F(CarriedOverCommitment, WhatTheEntityNoLongerCarriesIsAnnulledOnTheMonthsLastDay) {
  const CarriedOverGroup group{"2016", "020100", "04.122.0001.2001", "3.3.90.39"};
  std::int64_t ficha = *incorporation::carriedOverAllocation(session->dm(), 2, false);
  incorporation::GERAEMPENHO_RP(session->context(), ficha, group, money("1000.00"), money("0.00"),
                                "31/12/2017", kDetail, {"01", "110", "000"});
  std::int64_t pkemp = incorporation::carriedOverCommitment(session->dm(), ficha, group)->PKEMP;
  struct Case {
    int month;
    const char* carried;
    const char* committed;
  };
  // January goes 800, 800 again, back to 1,000, then 700, and February goes to 600 twice.
  // Committed must equal the carried amount after each call.
  const std::vector<Case> cases = {{1, "800.00", "800.00"},   {1, "800.00", "800.00"},
                                   {1, "1000.00", "1000.00"}, {1, "700.00", "700.00"},
                                   {2, "600.00", "600.00"},   {2, "600.00", "600.00"}};
  auto own = cityHallRows();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.month) + ": " + c.carried);
    incorporation::reduceCarriedOverCommitment(session->context(), ficha, pkemp, money(c.carried),
                                               monthEnd(c.month), kDetail);
    EXPECT_EQ(groupSums(ficha, group).committed, money(c.committed));
    EXPECT_EQ(cityHallRows(), own);
  }
  std::vector<std::string> annulments;
  // Each annulment is turned into one text line of date, amount, ANULA, CODLO_ANT and ANO_RESTO,
  // so the group key is checked with the amounts.
  for (const auto& row : rows("SELECT DATAE, VADEM, ANULA, CODLO_ANT, ANO_RESTO FROM DESPES "
                              "WHERE PKEMPA = ? AND TPEM = 'AN' ORDER BY DATAE",
                              {pkemp})) {
    std::string line;
    for (const db::Value& value : row) line += value.asText() + " ";
    annulments.push_back(line);
  }
  // Only one row per month remains: January's net change 1,000 to 700 gives -300.00, and
  // February's 700 to 600 gives -100.00.
  EXPECT_EQ(annulments, (std::vector<std::string>{"2018-01-31 -300.00 -300.00 020100 2016 ",
                                                  "2018-02-28 -100.00 -100.00 020100 2016 "}));
  EXPECT_TRUE(messageTexts().empty());
}

// A group the entity cancelled in full in March and carries again from June, when it typed a
// new carried-over commitment of that group: the city hall's group comes back with it.
TEST_F(CarriedOverCommitment, AGroupCancelledAndCarriedAgainComesBack) {
  const CarriedOverGroup group{"2016", "020100", "04.122.0001.2001", "3.3.90.39"};
  std::int64_t ficha = *incorporation::carriedOverAllocation(session->dm(), 2, false);
  incorporation::GERAEMPENHO_RP(session->context(), ficha, group, money("1000.00"), money("0.00"),
                                "31/12/2017", kDetail, {"01", "110", "000"});
  std::int64_t pkemp = incorporation::carriedOverCommitment(session->dm(), ficha, group)->PKEMP;
  // The group is cancelled to 0.00 in March, carried again at 400.00 in June (run twice), kept at
  // 400.00 in July and cut to 250.00 in August.
  const std::pair<int, const char*> months[] = {
      {3, "0.00"}, {6, "400.00"}, {6, "400.00"}, {7, "400.00"}, {8, "250.00"}};
  for (const auto& [month, carried] : months) {
    SCOPED_TRACE(std::to_string(month) + ": " + carried);
    incorporation::reduceCarriedOverCommitment(session->context(), ficha, pkemp, money(carried),
                                               monthEnd(month), kDetail);
    EXPECT_EQ(groupSums(ficha, group).committed, money(carried));
  }
  // The five calls leave three annulment rows in all.
  EXPECT_EQ(count("SELECT COUNT(*) FROM DESPES WHERE PKEMPA = ? AND TPEM = 'AN'", {pkemp}), 3);
  EXPECT_TRUE(messageTexts().empty());
}

// Reduced under an allocation the city hall does not have: the "AN" commitment is refused,
// reported as it fails and as it is reconciled, then named in its box; the group keeps its
// commitment.
TEST_F(CarriedOverCommitment, ARefusedReductionIsReportedAndLeavesTheGroupAsItWas) {
  const CarriedOverGroup group{"2016", "020100", "04.122.0001.2001", "3.3.90.39"};
  std::int64_t ficha = *incorporation::carriedOverAllocation(session->dm(), 2, false);
  incorporation::GERAEMPENHO_RP(session->context(), ficha, group, money("1000.00"), money("0.00"),
                                "31/12/2017", kDetail, {"01", "110", "000"});
  std::int64_t pkemp = incorporation::carriedOverCommitment(session->dm(), ficha, group)->PKEMP;
  // 999999 is used as the allocation for the reduction. The carried 800.00 against 1,000.00
  // committed asks for an annulment of -200,00.
  incorporation::reduceCarriedOverCommitment(session->context(), 999999, pkemp, money("800.00"),
                                             monthEnd(1), kDetail);
  auto texts = messageTexts();
  // Three messages: the first two are equal, and the third is the box that names the allocation,
  // the commitment as stored and the -200,00.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], texts[1]);
  std::string nempg = scalar("SELECT NEMPG FROM DESPES WHERE PKEMP = ?", {pkemp}).asText();
  EXPECT_TRUE(texts[2].starts_with("Atenção:<ERRO FICHA   999999> \rNº EMPENHO: " + nempg +
                                   "   (PKEMP: " + std::to_string(pkemp) +
                                   ")\rVALOR PARA ANULAR:    -200,00\r"))
      << texts[2];
  // No row points to the commitment through PKEMPA, and the group still sums to 1,000.00.
  EXPECT_EQ(count("SELECT COUNT(*) FROM DESPES WHERE PKEMPA = ?", {pkemp}), 0);
  EXPECT_EQ(groupSums(ficha, group).committed, money("1000.00"));
}

// Each month restates the group as the loop does: the earlier month's payment and liquidation
// reversed, then the month's accumulated amounts recorded. A re-run rewrites the same rows, and
// every liquidation reversal takes back the liquidation it names.
TEST_F(CarriedOverCommitment, EachMonthReversesTheEarlierPaymentAndLiquidationBeforeItsOwn) {
  const CarriedOverGroup group{"2017", "020100", "04.122.0001.2001", "3.3.90.39"};
  std::int64_t ficha = *incorporation::carriedOverAllocation(session->dm(), 2, false);
  incorporation::GERAEMPENHO_RP(session->context(), ficha, group, money("1000.00"), money("0.00"),
                                "31/12/2017", kDetail, {"01", "110", "000"});
  std::int64_t pkemp = incorporation::carriedOverCommitment(session->dm(), ficha, group)->PKEMP;
  struct Case {
    int month;
    Situation file;
  };
  // Cumulative amounts per month. March is repeated to check the re-run. April cuts the commitment
  // to 800.00, and May pays what is liquidated.
  const std::vector<Case> cases = {{2, {money("1000.00"), money("300.00"), money("200.00")}},
                                   {3, {money("1000.00"), money("500.00"), money("400.00")}},
                                   {3, {money("1000.00"), money("500.00"), money("400.00")}},
                                   {4, {money("800.00"), money("800.00"), money("400.00")}},
                                   {5, {money("800.00"), money("800.00"), money("800.00")}}};
  auto own = cityHallRows();
  std::vector<std::vector<db::Value>> previous;
  int previousMonth = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.month);
    // February is the first month booked, so it has nothing earlier to reverse. From March on, the
    // reversal runs before the month's own amounts.
    if (c.month > 2)
      incorporation::GERAANULACAO_RP(session->context(), ficha, kAccount, pkemp, c.file.committed,
                                     c.file.liquidated, c.file.paid, monthEnd(c.month), kDetail,
                                     kDetail, false);
    incorporation::BAIXAEMPENHO_RP(session->context(), ficha, kAccount, pkemp, kDetail,
                                   c.file.liquidated, c.file.paid, monthEnd(c.month), kDetail,
                                   group.CATEC);
    // The books at the month's end must equal the case's amounts: committed, liquidated and paid.
    EXPECT_EQ(ownSums(std::to_string(ficha), monthEndDate(c.month)), c.file);
    if (c.month == previousMonth) {
      EXPECT_EQ(bookingRows(), previous);
    }
    previous = bookingRows();
    previousMonth = c.month;
    // Looks for any liquidation that is not itself a reversal (NUMSUBA is NULL) whose amount is
    // below the negated sum of the reversals that point to it. Zero rows means no reversal takes
    // back more than its liquidation.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DESLIQ L WHERE L.NUMSUBA IS NULL AND L.VADEM < "
                    "(SELECT COALESCE(-SUM(A.VADEM), 0) FROM DESLIQ A WHERE A.PKEMP = L.PKEMP AND "
                    "A.NUMSUBA = L.NUMSUB)"),
              0);
    EXPECT_EQ(cityHallRows(), own);
  }
  // Every reversal of a payment is paid by a negative order with its bank movement.
  EXPECT_EQ(count("SELECT COUNT(*) FROM DESSUB S JOIN SUBORD K ON K.PKEMP = S.PKEMP AND K.NUMSUB = "
                  "S.NUMSUB JOIN ORDPAG O ON O.ORDPG = K.ORDPG WHERE S.PKEMP = ? AND S.VADEM < 0 "
                  "AND O.COMP = 'S' AND O.VALOR = S.VADEM AND (SELECT SUM(C.VALOR) FROM CHEQORD C "
                  "WHERE C.ORDPG = O.ORDPG) = S.VADEM",
                  {pkemp}),
            3);
  EXPECT_TRUE(messageTexts().empty());
}

// The source group and tie a new carried-over commitment takes, by the client's state and what
// the tables hold; a value nothing sets stays empty.
TEST_F(CarriedOverCommitment, DefaultGroupsFollowTheStateAndTheTables) {
  struct Case {
    const char* state;
    // Each tie is split at three characters: the first three go to VINGRUPO and the rest to
    // VINCODIGO.
    std::vector<const char*> sources, ties;  // ties as "GGGCCC"
    incorporation::CarriedOverGroups expected;
  };
  // With empty tables a value stays empty: MS without sources gets no FONGRUPO, and MG without
  // ties gets no VINGRUPO or VINCODIGO. For SP the tie 110/000 is expected even though no tie row
  // is inserted.
  const std::vector<Case> cases = {{"SP", {"02", "01"}, {}, {"01", "110", "000"}},
                                   {"MS", {"05"}, {"000000", "000001"}, {"05", "000", "000"}},
                                   {"MS", {}, {"001001", "000002"}, {"", "000", "002"}},
                                   {"MS", {}, {"002001", "001001"}, {"", "001", "001"}},
                                   {"PI", {"01"}, {"000000", "100000"}, {"01", "100", "000"}},
                                   {"RR", {"01"}, {"000000", "001001"}, {"01", "000", "000"}},
                                   {"PI", {"01"}, {"002000", "001000"}, {"01", "001", "000"}},
                                   {"PI", {"01"}, {"003001", "002001"}, {"01", "002", "001"}},
                                   {"MG", {"01"}, {"000000", "001001"}, {"01", "001", "001"}},
                                   {"MG", {"01"}, {"002002", "000005"}, {"01", "000", "005"}},
                                   {"MG", {"01"}, {}, {"01", "", ""}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " " + std::to_string(c.ties.size()));
    // State, sources and ties are rewritten for every case, so nothing from one case reaches the
    // next.
    db_->execute("UPDATE CADCLI SET EST = ?", {c.state});
    db_->execute("DELETE FROM FONGRUPO");
    for (const char* source : c.sources)
      db_->execute("INSERT INTO FONGRUPO (FONGRUPO) VALUES (?)", {source});
    db_->execute("DELETE FROM VINCODIGO");
    for (std::string tie : c.ties)
      db_->execute("INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO) VALUES (?, ?)",
                   {tie.substr(0, 3), tie.substr(3)});
    incorporation::CarriedOverGroups got = incorporation::carriedOverDefaults(session->dm());
    EXPECT_EQ(got.FONGRUPO, c.expected.FONGRUPO);
    // The two tie fields are compared as one joined string, so a failure shows both at once.
    EXPECT_EQ(got.VINGRUPO + "/" + got.VINCODIGO, c.expected.VINGRUPO + "/" + c.expected.VINCODIGO);
  }
}

}  // namespace
}  // namespace incorpora::testing
