#include "generator/allocation_months.h"

#include "platform/text/date.h"

namespace incorpora::generator {
namespace {

using text::Currency;

// Each kind of movement grouped by allocation and month, between two dates.
constexpr struct {
  Currency MonthMovements::*field;
  const char* sql;
} kMovements[] = {
    {&MonthMovements::amended,
     "SELECT A.FICHA, EXTRACT(MONTH FROM A.DTLAN), SUM(A.VALOR) FROM DESALD A "
     "WHERE A.DTLAN BETWEEN ? AND ? GROUP BY 1, 2"},
    {&MonthMovements::committed,
     "SELECT D.FICHA, EXTRACT(MONTH FROM D.DATAE), SUM(D.VADEM) FROM DESPES D "
     "WHERE D.DATAE BETWEEN ? AND ? GROUP BY 1, 2"},
    {&MonthMovements::liquidated,
     "SELECT D.FICHA, EXTRACT(MONTH FROM L.DATAE), SUM(L.VADEM) FROM DESLIQ L "
     "JOIN DESPES D ON D.PKEMP = L.PKEMP WHERE L.DATAE BETWEEN ? AND ? GROUP BY 1, 2"},
    {&MonthMovements::paid,
     "SELECT D.FICHA, EXTRACT(MONTH FROM P.DTPAG), SUM(P.VAPAG) FROM VIEWVAPAG P "
     "JOIN DESPES D ON D.PKEMP = P.PKEMP WHERE P.DTPAG BETWEEN ? AND ? GROUP BY 1, 2"},
};

}  // namespace

std::map<std::int64_t, AllocationMonths> allocationMonths(db::Connection& db, int year,
                                                          int lastMonth) {
  std::map<std::int64_t, AllocationMonths> allocations;
  for (auto rs = db.query("SELECT FICHA, COALESCE(DOTAC, 0) FROM DESDIS "
                          "WHERE COALESCE(EXTRA, 'N') <> 'S'");
       rs.next();)
    allocations[rs.row()[0].asInt()].budget += rs.row()[1].asCurrency();
  const text::Date first{year, 1, 1};
  const text::Date last{year, lastMonth, text::Date::daysInMonth(year, lastMonth)};
  for (const auto& movement : kMovements)
    for (auto rs = db.query(movement.sql, {first, last}); rs.next();) {
      auto allocation = allocations.find(rs.row()[0].asInt());
      if (allocation == allocations.end()) continue;
      auto month = static_cast<std::size_t>(rs.row()[1].asInt() - 1);
      allocation->second.months[month].*movement.field += rs.row()[2].asCurrency();
    }
  return allocations;
}

}  // namespace incorpora::generator
