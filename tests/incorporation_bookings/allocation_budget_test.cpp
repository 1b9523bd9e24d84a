/*
 * Tests syncAllocationBudgets and raiseForNegativeCommitment on the booking fixture's database.
 * dotac reads DESDIS.DOTAC, the amount an allocation currently holds, and budget reads
 * DESORC.DOTAC for the same FICHA. Each test sets up an allocation of entity 2, from
 * budgetAllocation, next to one of company 1, and checks that only entity 2's allocation is
 * changed.
 */
#include "incorporation/budget/allocation_budget.h"

#include <gtest/gtest.h>

#include "booking_fixture.h"

namespace incorpora::testing {
namespace {

class AllocationBudget : public BookingTest {
 protected:
  // Picks the lowest company 1 FICHA that also has a DESORC row, so both tables hold a value for
  // it.
  std::int64_t cityHallAllocation() {
    return scalar(
               "SELECT MIN(FICHA) FROM DESDIS WHERE EMPRESA = 1 AND FICHA IN (SELECT FICHA "
               "FROM DESORC)")
        .asInt();
  }
  void setDotac(std::int64_t ficha, const char* dotac) {
    db_->execute("UPDATE DESDIS SET DOTAC = ? WHERE FICHA = ?", {money(dotac), ficha});
  }
  Currency dotac(std::int64_t ficha) {
    return scalar("SELECT DOTAC FROM DESDIS WHERE FICHA = ?", {ficha}).asCurrency();
  }
  Currency budget(std::int64_t ficha) {
    return scalar("SELECT DOTAC FROM DESORC WHERE FICHA = ?", {ficha}).asCurrency();
  }
};

TEST_F(AllocationBudget, PutsBackTheBudgetOfTheEntitysAllocationsOnly) {
  const std::int64_t entity = std::stoll(budgetAllocation());
  const std::int64_t own = cityHallAllocation();
  setDotac(entity, "123.45");
  setDotac(own, "678.90");

  // The sync is run for entity 2 only.
  incorporation::syncAllocationBudgets(*db_, 2);

  // Entity 2's amount goes back to its DESORC budget, while company 1's edited 678.90 stays.
  EXPECT_EQ(dotac(entity), budget(entity));
  EXPECT_EQ(dotac(own), money("678.90"));
}

TEST_F(AllocationBudget, ANegativeCommitmentRaisesTheEntitysAllocationUntilTheSync) {
  const std::int64_t entity = std::stoll(budgetAllocation());
  const std::int64_t own = cityHallAllocation();
  const Currency before = dotac(own);

  // The 150.404 negative commitment ends as a raise of exactly 150.40, to the cent, as the
  // expectation below shows.
  incorporation::raiseForNegativeCommitment(*db_, entity, 2, money("-150.404"));
  // The call names entity 2 but passes a company 1 allocation, and that allocation's amount does
  // not change.
  incorporation::raiseForNegativeCommitment(*db_, own, 2, money("-150.40"));

  EXPECT_EQ(dotac(entity), budget(entity) + money("150.40"));
  EXPECT_EQ(dotac(own), before);
  incorporation::syncAllocationBudgets(*db_, 2);
  // A later sync undoes the raise.
  EXPECT_EQ(dotac(entity), budget(entity));
}

}  // namespace
}  // namespace incorpora::testing
