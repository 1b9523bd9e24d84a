#pragma once

#include "scenario/random.h"
#include "scenario/scenario.h"

namespace incorpora::scenario {

// How many of each thing a scenario size holds.
struct Sizes {
  int units;
  int allocations;
  int commitmentsPerAllocation;
  int decrees;
  int carriedOverPerKind;
  int revenuesPerMonth;
  int postingsPerMonth;
  int suppliers;
};
Sizes sizesOf(ScenarioSize size);

// The movements of the entity's year (describe_execution.cpp).
// One allocation's commitments over the year, each with its liquidation, payment and annulment
// as chance has it, keyed after the books' last commitment.
void describeAllocationExecution(Books& books, const Allocation& allocation, int commitments,
                                 int year, Random& random);
void describeBudgetExecution(Books& books, const Sizes& sizes, int year, Random& random);
void describeCarriedOver(Books& books, const Sizes& sizes, int year, Random& random);
void describeExtraBudget(Books& books, int year, Random& random);
void describeBreakage(Books& books, Breakage breakage, int year);

}  // namespace incorpora::scenario
