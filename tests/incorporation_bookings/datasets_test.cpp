#include <gtest/gtest.h>

#include "booking_fixture.h"
#include "incorporation/incorporation_datasets.h"
#include "platform/db/transaction.h"

namespace incorpora::testing {
namespace {

using dataset::Dataset;

// The form's datasets written back through their providers, inside a transaction as the
// bookings use them.
class IncorporationDatasetsTest : public BookingTest {
 protected:
  incorporation::IncorporationDatasets& ds() { return session->context().datasets; }
  db::Connection& conn() { return session->dm().Conexao.db(); }
  std::int64_t generator(const char* name) {
    return scalar(std::string("SELECT GEN_ID(") + name + ", 0) FROM RDB$DATABASE").asInt();
  }
  // Applies in a transaction of its own and gives back the failed rows.
  int apply(Dataset& cds, int maxErrors = 0) {
    db::Transaction scope(conn());
    int failed = cds.applyUpdates(maxErrors);
    scope.commit();
    return failed;
  }
  std::int64_t newCommitment() {
    ds().openDespes(-1);
    Dataset& c = ds().cdsDespes;
    c.append();
    c.setValue("FICHA", std::stoll(budgetAllocation()));
    c.setValue("CODIF", 1);
    c.setValue("TPEM", "OR");
    c.setValue("DATAE", monthEndDate(2));
    c.setValue("VADEM", money("10.00"));
    c.setValue("CODLO", "999999");  // read with the allocation, never written
    c.post();
    EXPECT_EQ(apply(c), 0);
    return c.value("PKEMP").asInt();
  }
};

TEST_F(IncorporationDatasetsTest, ACommitmentTakesTheGeneratorsKeyOnceAndOnlyItsOwnColumns) {
  std::int64_t next = generator("GEN_DESPES") + 1;
  std::int64_t pkemp = newCommitment();
  EXPECT_EQ(pkemp, next);
  EXPECT_GT(ds().cdsDespes.value("NEMPG").asInt(), 0);
  EXPECT_NE(
      scalar("SELECT CODLO FROM DESDIS WHERE FICHA = ?", {std::stoll(budgetAllocation())}).asText(),
      "999999");
  ds().openDespes(pkemp);
  ds().cdsDespes.edit();
  ds().cdsDespes.setValue("VADEM", money("12.00"));
  ds().cdsDespes.post();
  EXPECT_EQ(apply(ds().cdsDespes), 0);
  EXPECT_EQ(generator("GEN_DESPES"), next);
  EXPECT_EQ(scalar("SELECT VADEM FROM DESPES WHERE PKEMP = ?", {pkemp}).asCurrency(),
            money("12.00"));
}

TEST_F(IncorporationDatasetsTest, ALiquidationIsNumberedOnlyWhenItsKeysAreEmpty) {
  std::int64_t pkemp = newCommitment();
  Dataset& liq = ds().CdsLiq;
  for (int i = 0; i < 2; ++i) {
    ds().open(liq, "WHERE PKEMP = -1");
    liq.append();
    liq.setValue("PKEMP", 0);
    liq.setValue("NUMSUB", 0);
    liq.setValue("DATAE", monthEndDate(2));
    liq.setValue("VADEM", money("1.00"));
    liq.post();
    EXPECT_EQ(apply(liq), 0);
  }
  ds().open(liq, "WHERE PKEMP = -1");
  liq.append();
  liq.setValue("PKEMP", pkemp);
  liq.setValue("NUMSUB", 7);
  liq.setValue("DATAE", monthEndDate(2));
  liq.post();
  EXPECT_EQ(apply(liq), 0);
  EXPECT_EQ(rows("SELECT NUMSUB FROM DESLIQ WHERE PKEMP = ? ORDER BY NUMSUB", {pkemp}),
            (std::vector<std::vector<db::Value>>{{1}, {2}, {7}}));
}

TEST_F(IncorporationDatasetsTest, AnAmendmentSentWithoutNumberComesBackNumbered) {
  Dataset& amendment = ds().cdsDesald;
  ds().open(amendment, "WHERE DESALD.NLANC = -1");
  amendment.append();
  amendment.setValue("FICHA", std::stoll(budgetAllocation()));
  amendment.setValue("DTLAN", monthEndDate(2));
  amendment.setValue("VALOR", money("3.00"));
  amendment.setValue("EMPRESA", 2);
  amendment.setValue("MES", 2);
  amendment.post();
  ASSERT_EQ(apply(amendment), 0);
  EXPECT_GT(amendment.value("NLANC").asInt(), 0);
}

// An installment the database refused (its commitment does not exist) is kept for the step's
// message, and nothing is shown.
TEST_F(IncorporationDatasetsTest, ARefusedInstallmentIsKeptForTheStepsMessage) {
  Dataset& installment = ds().cdsDessub;
  ds().open(installment, "WHERE PKEMP = -1");
  installment.append();
  installment.setValue("PKEMP", 999999);
  installment.setValue("NUMSUB", 1);
  installment.setValue("NUMLIQ", 1);
  installment.setValue("PARCELA", 1);
  installment.post();
  EXPECT_EQ(apply(installment), 1);
  EXPECT_TRUE(watch.messages().empty());
  EXPECT_NE(ds().MERRO.find("FK_DESSUB_DESPES"), std::string::npos);
}

}  // namespace
}  // namespace incorpora::testing
