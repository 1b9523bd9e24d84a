#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "scenario/calendar.h"
#include "scenario/describe_parts.h"

namespace incorpora::scenario {
namespace {

std::vector<const Allocation*> budgetAllocations(const Books& books) {
  std::vector<const Allocation*> budget;
  for (const Allocation& a : books.allocations)
    if (!a.extra) budget.push_back(&a);
  return budget;
}

int nextKey(const Books& books) {
  int last = 0;
  for (const Commitment& c : books.commitments) last = std::max(last, c.pkemp);
  return last + 1;
}

// Month by month a commitment paid in full on a class of its own (subdivision 07 in odd
// months, 08 in even ones), part of whose payment and liquidation the next month reverses: the
// class then moves only by the reversal, and its month amounts are negative. Amounts stay
// within 2% of the allocation's budget, which the other movements leave free.
void describeReversals(Books& books, int year, Random& random) {
  std::vector<const Allocation*> budget = budgetAllocations(books);
  if (budget.size() < 2) return;
  for (int month = 1; month <= 11; ++month) {
    const Allocation& allocation = *budget[1 + month % (budget.size() - 1)];
    Commitment commitment;
    commitment.pkemp = nextKey(books);
    commitment.ficha = allocation.ficha;
    commitment.date = Date{year, month, 5};
    commitment.catec = detailed(allocation.catec, month % 2 ? "07" : "08");
    const std::int64_t amount = allocation.budget.toScaled(2) / 100 * random.between(50, 100) / 100;
    commitment.amount = cents(amount);
    commitment.supplier = 2;
    books.commitments.push_back(commitment);
    books.liquidations.push_back({commitment.pkemp, 1, commitment.date, cents(amount)});
    books.payments.push_back({commitment.pkemp, 1, 1, commitment.date, cents(amount), true, 2});
    const Date reversed{year, month + 1, 10};
    const std::int64_t unpaid = amount * random.between(20, 40) / 100;
    books.payments.push_back({commitment.pkemp, 2, 1, reversed, cents(-unpaid), true, 2});
    books.liquidations.push_back(
        {commitment.pkemp, 2, reversed, cents(-unpaid * random.between(20, 90) / 100), 1});
  }
}

// One decree whose lines are of every kind the run treats apart: reductions of kinds 4 and 5,
// supplements of kinds 6, 7, 9, 10 and 11, and a supplement of an extra-budget allocation,
// whose line has no category. Each moves at most half a percent of its allocation's budget.
void describeEveryAmendmentKind(Books& books, int year, Random& random) {
  std::vector<const Allocation*> budget = budgetAllocations(books);
  const Allocation* extra = nullptr;
  for (const Allocation& a : books.allocations)
    if (a.extra && a.processed.empty()) extra = extra ? extra : &a;
  int key = 0, number = 0, line = 0;
  for (const Decree& d : books.decrees) {
    key = std::max(key, d.key);
    number = std::max(number, d.number);
  }
  for (const Amendment& a : books.amendments) line = std::max(line, a.key);
  Decree decree{key + 1, number + 1, "S", randomDay(random, year, 2, 11), "LEI 2999"};
  books.decrees.push_back(decree);
  const int kinds[] = {4, 5, 6, 7, 9, 10, 11};
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    const Allocation& to = *budget[i % budget.size()];
    std::int64_t value = to.budget.toScaled(2) / 200;
    if (kinds[i] <= 5) value = -value;
    books.amendments.push_back({++line, decree.key, to.ficha, decree.date, kinds[i], cents(value)});
  }
  if (extra)
    books.amendments.push_back({++line, decree.key, extra->ficha, decree.date, 1, cents(10'000)});
}

// The payments of the first extra-budget item alternate between two categories month by month,
// as an entity that classifies its retentions books them: the item's account then has two rows
// a month.
void classifyExtraPayments(Books& books) {
  const Allocation* item = nullptr;
  for (const Allocation& a : books.allocations)
    if (a.extra && a.processed.empty() && !a.balco.empty()) item = item ? item : &a;
  if (!item) return;
  for (Commitment& c : books.commitments)
    if (c.ficha == item->ficha && c.kind == "EX")
      c.catec = c.date.month % 2 ? "3.3.90.47.01" : "3.3.90.47.02";
}

// One not-processed carried-over commitment cancelled in full in March, and in June a new one
// of the same group of origin, liquidated and paid in July.
void describeCarriedOverReturn(Books& books, int year, Random& random) {
  const Allocation* carried = nullptr;
  for (const Allocation& a : books.allocations)
    if (a.processed == "N") carried = &a;
  std::vector<const Allocation*> budget = budgetAllocations(books);
  if (!carried || budget.empty()) return;
  const Allocation& origin = *budget[random.between(0, budget.size() - 1)];
  Commitment first;
  first.pkemp = nextKey(books);
  first.ficha = carried->ficha;
  first.date = Date{year - 1, 11, 20};
  first.catec = detailed(origin.catec, "05");
  first.amount = cents(random.between(1'000, 20'000) * 100);
  first.supplier = 2;
  first.yearOfOrigin = std::to_string(year - 1);
  first.unitBefore = origin.codlo;
  first.programmeBefore = origin.cfpro;
  first.categoryBefore = first.catec;
  books.commitments.push_back(first);
  Commitment cancelled = first;
  cancelled.pkemp = nextKey(books);
  cancelled.kind = "AN";
  cancelled.annuls = first.pkemp;
  cancelled.date = Date{year, 3, 10};
  cancelled.amount = cents(-first.amount.toScaled(2));
  books.commitments.push_back(cancelled);
  Commitment back = first;
  back.pkemp = nextKey(books);
  back.date = Date{year, 6, 10};
  back.amount = cents(random.between(1'000, 20'000) * 100);
  books.commitments.push_back(back);
  books.liquidations.push_back({back.pkemp, 1, Date{year, 7, 5}, back.amount});
  books.payments.push_back({back.pkemp, 1, 1, Date{year, 7, 15}, back.amount, true, 2});
}

// Everything dated in the quiet month moves to the first day of the next one: an order that
// held between two dates still holds.
void quieten(Books& books, int month, int year) {
  const Date first{year, month + 1, 1};
  auto move = [&](Date& date) {
    if (date.year == year && date.month == month) date = first;
  };
  for (Commitment& c : books.commitments) move(c.date);
  for (Liquidation& l : books.liquidations) move(l.date);
  for (Payment& p : books.payments) move(p.date);
  for (Decree& d : books.decrees) move(d.date);
  for (Amendment& a : books.amendments) move(a.date);
  for (RevenueEntry& r : books.revenues) move(r.date);
  for (Posting& p : books.journal) move(p.date);
  for (CashEntry& c : books.cashBook) move(c.date);
}

using ClassKey = std::tuple<int, std::string, std::string, std::string>;
ClassKey classOf(const Allocation& a) { return {a.company, a.codlo, a.cfpro, a.catec}; }

std::map<ClassKey, int> classSizes(const Books& city) {
  std::map<ClassKey, int> sizes;
  for (const Allocation& a : city.allocations)
    if (!a.extra) ++sizes[classOf(a)];
  return sizes;
}

// A city hall executing at modality level keeps one allocation per unit, programme, modality
// and source for the entity's allocations, with the budget of the one an entity's search by
// budget must find; two such allocations whose budgets differ stay apart.
void toModalityLevel(Books& city) {
  city.execution = "M";
  const std::map<ClassKey, int> sizes = classSizes(city);
  using MergeKey = std::tuple<int, std::string, std::string, std::string, std::string, std::string,
                              std::string, std::string, std::string>;
  std::map<MergeKey, std::size_t> kept;
  std::map<int, int> replaced;  // ficha merged away -> ficha kept
  std::set<std::size_t> searchedByBudget;
  std::vector<Allocation> allocations;
  for (Allocation a : city.allocations) {
    if (a.extra || a.company == city.owner.code) {
      allocations.push_back(a);
      continue;
    }
    const bool byBudget = sizes.at(classOf(a)) > 1;
    a.catec = a.catec.substr(0, 6) + ".00.00";
    MergeKey key{a.company,   a.codlo,    a.cfpro,     a.catec, a.vingrupo,
                 a.vincodigo, a.fongrupo, a.foncodigo, a.esfera};
    auto found = kept.find(key);
    if (found != kept.end()) {
      Allocation& into = allocations[found->second];
      const bool fixed = searchedByBudget.count(found->second) > 0;
      if (!(byBudget && fixed && into.budget != a.budget)) {
        if (byBudget && !fixed) {
          into.budget = a.budget;
          searchedByBudget.insert(found->second);
        }
        replaced[a.ficha] = into.ficha;
        continue;
      }
    }
    kept[key] = allocations.size();
    if (byBudget) searchedByBudget.insert(allocations.size());
    allocations.push_back(a);
  }
  city.allocations = std::move(allocations);
  for (Amendment& a : city.amendments)
    if (auto it = replaced.find(a.ficha); it != replaced.end()) a.ficha = it->second;
}

// Every third allocation of an entity's class that its searches find by category alone gets a
// twin of another source: the search then finds two and takes the first.
void addTwins(Books& city) {
  const std::map<ClassKey, int> sizes = classSizes(city);
  int ficha = 0;
  for (const Allocation& a : city.allocations) ficha = std::max(ficha, a.ficha);
  std::vector<Allocation> twins;
  int seen = 0;
  for (const Allocation& a : city.allocations) {
    if (a.extra || a.company == city.owner.code || sizes.at(classOf(a)) > 1) continue;
    if (seen++ % 3 != 0) continue;
    Allocation twin = a;
    twin.ficha = ++ficha;
    twin.foncodigo = "130";
    twin.budget = cents(a.budget.toScaled(2) / 2);
    twins.push_back(twin);
  }
  city.allocations.insert(city.allocations.end(), twins.begin(), twins.end());
}

// The entity's extra-budget items under the city hall's own revenue codes (".1x" for ".0x").
void ownExtraCodes(Books& city) {
  for (RevenueAllocation& r : city.revenueAllocations)
    if (r.extra && r.company != city.owner.code && r.code.size() >= 2)
      r.code[r.code.size() - 2] = '1';
}

// The companion number of the decree the city hall typed with amendments of kind 8 belongs to
// an unrelated decree.
void takeCompanionNumber(Books& city) {
  for (const Amendment& a : city.amendments) {
    if (a.kind != 8) continue;
    const Date date = city.decrees.front().date;
    city.decrees.push_back({a.decree + 10'000, 777, "S", date, "LEI 777"});
    return;
  }
}

}  // namespace

Variety drawVariety(std::uint64_t seed) {
  if (seed == kDemoSeed) return {};
  Random random(seed ^ 0x7a5e'17e5'0f0c'17e5ULL);
  Variety v;
  v.cityHallExecution = random.chance(50) ? "M" : "E";
  v.everyAmendmentKind = random.chance(50);
  v.decreeNumbersTaken = random.chance(50);
  v.ownExtraCodes = random.chance(50);
  v.twinsAtCityHall = random.chance(50);
  v.reversals = random.chance(60);
  v.carriedOverReturns = random.chance(50);
  v.quietMonth = random.chance(40) ? static_cast<int>(random.between(3, 11)) : 0;
  v.correctsJanuary = random.chance(50);
  v.classifiedExtras = random.chance(50);
  v.unmarkedCarriedOver = random.chance(50);
  return v;
}

void varyEntityBooks(Books& entity, const Variety& variety, int year, Random& random) {
  if (variety.reversals) describeReversals(entity, year, random);
  if (variety.everyAmendmentKind) describeEveryAmendmentKind(entity, year, random);
  if (variety.carriedOverReturns) describeCarriedOverReturn(entity, year, random);
  if (variety.quietMonth != 0) quieten(entity, variety.quietMonth, year);
  if (variety.classifiedExtras) classifyExtraPayments(entity);
  if (variety.unmarkedCarriedOver)
    for (Allocation& a : entity.allocations) a.unmarked = a.processed == "N";
}

void varyCityHall(Scenario& scenario) {
  const Variety& variety = scenario.variety;
  Books& city = scenario.cityHall;
  if (variety.cityHallExecution == "M") toModalityLevel(city);
  if (variety.twinsAtCityHall) addTwins(city);
  if (variety.ownExtraCodes) ownExtraCodes(city);
  if (variety.decreeNumbersTaken) takeCompanionNumber(city);
}

}  // namespace incorpora::scenario
