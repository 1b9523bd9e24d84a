#pragma once

#include <string>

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

// Who an entity is, where its units sit (PPOO of its budget units and of its extra-budget ones)
// and where its decree numbers begin: distinct for every entity of the municipality, as the city
// hall keeps units and decree numbers for all of them.
struct EntityProfile {
  Company owner;
  std::string clientName;
  std::string head;
  std::string organ;
  std::string extraOrgan;
  int firstDecree = 0;
  std::string mainUnit;
  std::string sectors;    // ends the names of its further units
  std::string shortName;  // begins the names of its bank accounts
};

// An entity's registers and year of movements (describe.cpp), as the variety has them.
void describeEntityBooks(Books& entity, const EntityProfile& profile, const Sizes& sizes,
                         const Variety& variety, int year, Random& random);
// The entities after the city council, and the city hall's part for each (describe_entities.cpp).
void describeFurtherEntities(Scenario& scenario);

// The movements of the entity's year (describe_execution.cpp).
// A commitment's category: its allocation's element with a subdivision.
std::string detailed(const std::string& elementCatec, const char* subdivision);
// One allocation's commitments over the year, each with its liquidation, payment and annulment
// as chance has it, keyed after the books' last commitment.
void describeAllocationExecution(Books& books, const Allocation& allocation, int commitments,
                                 int year, Random& random);
void describeBudgetExecution(Books& books, const Sizes& sizes, int year, Random& random);
void describeCarriedOver(Books& books, const Sizes& sizes, int year, Random& random);
void describeExtraBudget(Books& books, int year, Random& random);
void describeBreakage(Books& books, Breakage breakage, int year);

// What the variety changes (describe_variety.cpp): in an entity's movements, drawn from
// `random`, and in the city hall's registers once it holds every entity.
void varyEntityBooks(Books& entity, const Variety& variety, int year, Random& random);
void varyCityHall(Scenario& scenario);

}  // namespace incorpora::scenario
