/*
 * Builds, per allocation FICHA, its budget and twelve months of movements: the budget from DESDIS
 * rows not marked extra, the amendments from one DESALD query grouped by FICHA and month up to the
 * last month read, and the commitments, liquidations and payments from each month's YearSums. A
 * FICHA missing from the budget map gets no movements.
 */
#include "generator/allocation_months.h"

#include "platform/text/date.h"

namespace incorpora::generator {
namespace {

using text::Currency;

constexpr const char* kAmended =
    "SELECT A.FICHA, EXTRACT(MONTH FROM A.DTLAN), SUM(A.VALOR) FROM DESALD A "
    "WHERE A.DTLAN BETWEEN ? AND ? GROUP BY 1, 2";

}  // namespace

std::map<std::int64_t, AllocationMonths> allocationMonths(db::Connection& db,
                                                          const YearSums& year) {
  std::map<std::int64_t, AllocationMonths> allocations;
  // A null EXTRA counts as not extra.
  for (auto rs = db.query("SELECT FICHA, COALESCE(DOTAC, 0) FROM DESDIS "
                          "WHERE COALESCE(EXTRA, 'N') <> 'S'");
       rs.next();)
    allocations[rs.row()[0].asInt()].budget += rs.row()[1].asCurrency();
  const int lastMonth = year.lastMonth();
  const text::Date first{year.year(), 1, 1};
  const text::Date last{year.year(), lastMonth, text::Date::daysInMonth(year.year(), lastMonth)};
  for (auto rs = db.query(kAmended, {first, last}); rs.next();) {
    auto allocation = allocations.find(rs.row()[0].asInt());
    if (allocation == allocations.end()) continue;
    // EXTRACT gives 1..12, so March goes to index 2.
    auto month = static_cast<std::size_t>(rs.row()[1].asInt() - 1);
    allocation->second.months[month].amended += rs.row()[2].asCurrency();
  }
  for (int month = 1; month <= lastMonth; ++month) {
    const ExpenditureSums& sums = year.expenditureOf(month);
    // Member pointers route each of the three sum maps into its own field; keys sharing a first
    // part add up under that FICHA.
    for (auto [field, kind] : {std::pair{&MonthMovements::committed, &sums.committed},
                               std::pair{&MonthMovements::liquidated, &sums.liquidated},
                               std::pair{&MonthMovements::paid, &sums.paid}})
      for (const auto& [key, amount] : *kind) {
        auto allocation = allocations.find(key.first);
        if (allocation != allocations.end()) allocation->second.months[month - 1].*field += amount;
      }
  }
  return allocations;
}

}  // namespace incorpora::generator
