#include <gtest/gtest.h>

#include "booking_fixture.h"
#include "incorporation/writing/incorporation_datasets.h"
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
  // Applies in a transaction of its own and gives back the failed rows.
  int apply(Dataset& cds, int maxErrors = 0) {
    db::Transaction scope(conn());
    int failed = cds.applyUpdates(maxErrors);
    scope.commit();
    return failed;
  }
};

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

}  // namespace
}  // namespace incorpora::testing
