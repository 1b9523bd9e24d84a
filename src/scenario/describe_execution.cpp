#include <algorithm>

#include "scenario/calendar.h"
#include "scenario/describe_parts.h"

namespace incorpora::scenario {
namespace {

int nextKey(const Books& books) {
  return books.commitments.empty() ? 1 : books.commitments.back().pkemp + 1;
}

// A commitment with its liquidation and payment: liquidated on or after the commitment, paid
// on or after the liquidation, and only its never-liquidated part ever annulled, so that at
// every date committed >= liquidated >= paid.
void commitAndExecute(Books& books, const Commitment& base, Random& random, int year) {
  Commitment commitment = base;
  commitment.pkemp = nextKey(books);
  books.commitments.push_back(commitment);
  std::int64_t amount = commitment.amount.toScaled(2);

  std::int64_t liquidated = 0;
  // Annulling the commitment must wait for the annulment of its liquidation, if any.
  Date annulledFrom = commitment.date;
  int percent = static_cast<int>(random.between(1, 100));
  if (percent <= 75) {
    liquidated = amount;
  } else if (percent <= 90) {
    liquidated = amount * random.between(50, 90) / 100;
  }
  if (liquidated > 0) {
    Date liquidationDate =
        laterInYear(commitment.date, static_cast<int>(random.between(0, 30)), year);
    books.liquidations.push_back({commitment.pkemp, 1, liquidationDate, cents(liquidated)});
    if (!random.chance(10)) {
      std::int64_t paid = random.chance(80) ? liquidated : liquidated / 2;
      Date paymentDate =
          laterInYear(liquidationDate, static_cast<int>(random.between(0, 20)), year);
      bool orderPaid = !random.chance(5);
      books.payments.push_back(
          {commitment.pkemp, 1, 1, paymentDate, cents(paid), orderPaid, commitment.supplier});
      std::int64_t unpaidLiquidation = liquidated - (orderPaid ? paid : 0);
      if (unpaidLiquidation > 0 && random.chance(10)) {
        Date annulled = laterInYear(paymentDate, static_cast<int>(random.between(1, 30)), year);
        books.liquidations.push_back({commitment.pkemp, 2, annulled, cents(-unpaidLiquidation), 1});
        liquidated -= unpaidLiquidation;
        annulledFrom = annulled;
      }
    }
  }
  std::int64_t neverLiquidated = amount - liquidated;
  if (neverLiquidated > 0 && random.chance(40)) {
    Commitment annulment = commitment;
    annulment.pkemp = nextKey(books);
    annulment.kind = "AN";
    annulment.annuls = commitment.pkemp;
    annulment.date = laterInYear(annulledFrom, static_cast<int>(random.between(10, 60)), year);
    annulment.amount = cents(-(random.chance(50) ? neverLiquidated : neverLiquidated / 2));
    books.commitments.push_back(annulment);
  }
}

}  // namespace

std::string detailed(const std::string& elementCatec, const char* subdivision) {
  return elementCatec.substr(0, 10) + subdivision;
}

Sizes sizesOf(ScenarioSize size) {
  switch (size) {
    case ScenarioSize::Tiny:
      return {2, 6, 3, 4, 2, 1, 4, 4};
    case ScenarioSize::Small:
      return {4, 40, 12, 12, 6, 3, 20, 20};
    case ScenarioSize::Large:
      return {20, 3000, 100, 120, 300, 20, 400, 300};
  }
  return sizesOf(ScenarioSize::Tiny);
}

// Commitments take at most 75% of an allocation's budget and amendments reduce it by at most
// 20% (describeAmendments), so no balance goes negative in any month.
void describeAllocationExecution(Books& books, const Allocation& allocation, int commitments,
                                 int year, Random& random) {
  const int suppliers = static_cast<int>(books.suppliers.size());
  std::int64_t share = allocation.budget.toScaled(2) * 7 / 10 / commitments;
  for (int i = 0; i < commitments; ++i) {
    Commitment commitment;
    commitment.ficha = allocation.ficha;
    commitment.date = randomDay(random, year);
    commitment.catec = detailed(allocation.catec, random.chance(60) ? "01" : "02");
    commitment.amount = cents(share * random.between(50, 100) / 100);
    commitment.supplier = static_cast<int>(random.between(2, suppliers));
    commitAndExecute(books, commitment, random, year);
  }
}

void describeBudgetExecution(Books& books, const Sizes& sizes, int year, Random& random) {
  for (const Allocation& allocation : books.allocations) {
    if (!allocation.extra)
      describeAllocationExecution(books, allocation, sizes.commitmentsPerAllocation, year, random);
  }
  // A month whose movement on an allocation and category is only an annulment: its committed
  // amount of the month is negative.
  const Allocation& first = books.allocations.front();
  int pkemp = nextKey(books);
  std::int64_t amount = first.budget.toScaled(2) / 20;
  books.commitments.push_back({pkemp, first.ficha, Date{year, 1, 10}, "OR",
                               detailed(first.catec, "09"), cents(amount), 0, 2});
  books.liquidations.push_back({pkemp, 1, Date{year, 1, 20}, cents(amount / 2)});
  books.payments.push_back({pkemp, 1, 1, Date{year, 1, 25}, cents(amount / 2), true, 2});
  books.commitments.push_back({pkemp + 1, first.ficha, Date{year, 4, 12}, "AN",
                               detailed(first.catec, "09"), cents(-(amount - amount / 2)), pkemp,
                               2});
}

// Commitments of the previous year still open on 1 January, on the two carried-over
// allocations: processed ones (liquidated last year, paid during this one) and not processed
// ones (liquidated and paid during the year, or cancelled).
void describeCarriedOver(Books& books, const Sizes& sizes, int year, Random& random) {
  std::vector<const Allocation*> budget;
  for (const Allocation& a : books.allocations) {
    if (!a.extra) budget.push_back(&a);
  }
  for (const Allocation& carried : books.allocations) {
    if (carried.processed.empty()) continue;
    bool processed = carried.processed == "S";
    for (int i = 0; i < sizes.carriedOverPerKind; ++i) {
      const Allocation& origin = *budget[random.between(0, budget.size() - 1)];
      Commitment commitment;
      commitment.pkemp = nextKey(books);
      commitment.ficha = carried.ficha;
      commitment.date = randomDay(random, year - 1, 3, 12);
      commitment.catec = detailed(origin.catec, "01");
      commitment.amount = cents(random.between(1'000, 50'000) * 100);
      commitment.supplier = static_cast<int>(random.between(2, books.suppliers.size()));
      commitment.yearOfOrigin = i == 0 ? "" : std::to_string(year - 1);
      commitment.unitBefore = origin.codlo;
      commitment.programmeBefore = origin.cfpro;
      commitment.categoryBefore = commitment.catec;
      books.commitments.push_back(commitment);
      std::int64_t amount = commitment.amount.toScaled(2);
      // One group loses a fifth in January; some others are cancelled in February or March.
      std::int64_t cancelled = 0;
      if (!processed && i == 1) {
        cancelled = amount / 5;
      } else if (!processed && random.chance(25)) {
        cancelled = amount;
      }
      if (cancelled > 0) {
        Commitment annulment = commitment;
        annulment.pkemp = nextKey(books);
        annulment.kind = "AN";
        annulment.annuls = commitment.pkemp;
        annulment.date = i == 1 ? Date{year, 1, 20} : randomDay(random, year, 2, 3);
        annulment.amount = cents(-cancelled);
        books.commitments.push_back(annulment);
      }
      std::int64_t rest = amount - cancelled;
      if (rest == 0) continue;
      // Carried-over commitments are settled early in the year: liquidated in February or March,
      // paid in the first quarter.
      Date liquidated = processed ? Date{year - 1, 12, 20} : randomDay(random, year, 2, 3);
      books.liquidations.push_back({commitment.pkemp, 1, liquidated, cents(rest)});
      if (random.chance(85)) {
        Date paid = processed ? randomDay(random, year, 1, 3) : laterInYear(liquidated, 15, year);
        books.payments.push_back(
            {commitment.pkemp, 1, 1, paid, cents(rest), true, commitment.supplier});
      }
    }
  }
}

// Every month each retention kept from payments (revenue of the extra-budget revenue
// allocation) is paid over (a commitment of the extra-budget allocation with the same BALCO).
void describeExtraBudget(Books& books, int year, Random& random) {
  for (const RevenueAllocation& revenue : books.revenueAllocations) {
    if (!revenue.extra) continue;
    auto expenditure =
        std::find_if(books.allocations.begin(), books.allocations.end(),
                     [&](const Allocation& a) { return a.extra && a.balco == revenue.balco; });
    for (int month = 1; month <= 12; ++month) {
      Currency amount = cents(random.between(200, 5'000) * 100 + random.between(0, 99));
      books.revenues.push_back({revenue.ficha, Date{year, month, 10}, amount});
      int pkemp = nextKey(books);
      books.commitments.push_back(
          {pkemp, expenditure->ficha, Date{year, month, 20}, "EX", "", amount, 0, 2});
      books.liquidations.push_back({pkemp, 1, Date{year, month, 20}, amount});
      books.payments.push_back({pkemp, 1, 1, Date{year, month, 20}, amount, true, 2});
    }
  }
}

void describeBreakage(Books& books, Breakage breakage, int year) {
  if (breakage == Breakage::None) return;
  if (breakage == Breakage::ExtraWithoutPatrimonialCode) {
    Allocation broken;
    broken.ficha = 9090;
    broken.company = books.owner.code;
    broken.codlo = "990009";
    broken.extra = true;
    books.units.push_back({"990009", "DIVERSOS"});
    books.allocations.push_back(broken);
    return;
  }
  Allocation broken = books.allocations.front();
  broken.ficha = 5000;
  broken.cfpro = "01.031.0099.2099";
  broken.catec = "3.3.90.39.00";
  broken.budget = cents(100'000);
  books.allocations.push_back(broken);
  int pkemp = nextKey(books);
  Commitment commitment{
      pkemp, broken.ficha, Date{year, 3, 10}, "OR", "3.3.90.39.01", cents(80'000), 0, 2};
  switch (breakage) {
    case Breakage::NegativeBalance:
      commitment.amount = cents(150'000);
      books.commitments.push_back(commitment);
      break;
    case Breakage::LiquidatedAboveCommitted:
      commitment.date = Date{year, 6, 10};
      books.commitments.push_back(commitment);
      books.liquidations.push_back({pkemp, 1, Date{year, 4, 10}, commitment.amount});
      break;
    case Breakage::PaidAboveLiquidated:
      commitment.date = Date{year, 2, 10};
      books.commitments.push_back(commitment);
      books.liquidations.push_back({pkemp, 1, Date{year, 5, 10}, commitment.amount});
      books.payments.push_back({pkemp, 1, 1, Date{year, 3, 10}, commitment.amount, true, 2});
      break;
    default:
      break;
  }
}

}  // namespace incorpora::scenario
