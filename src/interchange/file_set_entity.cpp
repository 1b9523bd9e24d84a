/*
 * Fills in, from the city hall's database, which company a file set belongs to. It first finds the
 * company of the set's unit, then the units that the allocations give only to other companies. The
 * row checks use those units to flag rows of foreign units.
 */
#include "interchange/file_set_entity.h"

#include <set>

#include "interchange/file_set_reader.h"

namespace incorpora::interchange {
namespace {

std::optional<std::int64_t> companyOf(db::Connection& db, const std::string& unit) {
  // CONFIG is asked first; DESDIS then gives the company with the most allocation rows for the
  // unit.
  for (const char* sql : {"SELECT FIRST 1 EMPRESA FROM CONFIG WHERE CODLO = ? AND EMPRESA IS NOT "
                          "NULL",
                          "SELECT FIRST 1 EMPRESA FROM DESDIS WHERE CODLO = ? AND EMPRESA IS NOT "
                          "NULL GROUP BY EMPRESA ORDER BY COUNT(*) DESC"}) {
    // A query that fails falls through to the next one, so a missing CONFIG table still lets
    // DESDIS answer.
    try {
      if (auto row = db.queryOne(sql, {unit})) return (*row)[0].asInt();
    } catch (const db::Error&) {
      // A city hall whose settings table does not exist yet.
    }
  }
  return std::nullopt;
}

}  // namespace

void ExpectEntity(db::Connection& cityHall, const FileSet& files, FileSetExpectation& expected) {
  const std::string unit = files.unit();
  if (unit.empty()) return;
  expected.company = companyOf(cityHall, unit);
  if (!expected.company) return;
  std::set<std::string> ours;
  std::map<std::string, std::int64_t> others;
  for (auto rs = cityHall.query(
           "SELECT DISTINCT CODLO, EMPRESA FROM DESDIS WHERE CODLO IS NOT NULL AND EMPRESA IS "
           "NOT NULL");
       rs.next();) {
    // emplace keeps the first company seen for a unit, and a unit seen with our company anywhere
    // is dropped later: with ours being 5, unit "02" booked under both 5 and 7 is not an other
    // unit.
    if (rs[1].asInt() == *expected.company)
      ours.insert(rs[0].asText());
    else
      others.emplace(rs[0].asText(), rs[1].asInt());
  }
  for (const auto& [codlo, company] : others)
    if (!ours.contains(codlo)) expected.otherUnits.emplace(codlo, company);
}

}  // namespace incorpora::interchange
