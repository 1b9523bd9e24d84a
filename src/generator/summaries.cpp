#include "generator/summaries.h"

#include <algorithm>

namespace incorpora::generator {
namespace {

std::optional<std::string> category(const db::Value& v) {
  if (v.isNull()) return std::nullopt;
  return v.asText();
}

// Runs a "FICHA, CATEC, SUM" statement whose {f} marks where the entity filter goes.
AllocationSums allocationSums(db::Connection& db, const EntityFilter& filter, std::string sql,
                              db::Params params) {
  AllocationSums sums;
  for (auto rs = db.query(filter.applied(std::move(sql), "DESDIS", params), params); rs.next();)
    sums[{rs[0].asInt(), category(rs[1])}] += rs[2].asCurrency();
  return sums;
}

RevenueSums revenueSums(db::Connection& db, const EntityFilter& filter, const std::string& window,
                        db::Params params) {
  std::string sql =
      "SELECT RECDIS.CODRE,SUM(CAST(RECEIT.VAREC AS NUMERIC(18,2))) AS VAREC FROM RECEIT LEFT "
      "JOIN RECDIS ON RECDIS.FICHA=RECEIT.FICHA WHERE RECDIS.FICHA >0 AND " +
      window + " " + filter.sql("RECDIS") + " GROUP BY RECDIS.CODRE ";
  filter.bind(params);
  RevenueSums sums;
  for (auto rs = db.query(sql, params); rs.next();)
    sums.codes.emplace_back(rs[0], rs[1].asCurrency());
  return sums;
}

}  // namespace

text::Currency ExpenditureSums::at(const AllocationSums& sums, const AllocationKey& key) {
  auto it = sums.find(key);
  return it == sums.end() ? text::Currency{} : it->second;
}

void ExpenditureSums::add(const ExpenditureSums& later) {
  for (auto [into, from] :
       {std::pair{&committed, &later.committed}, std::pair{&liquidated, &later.liquidated},
        std::pair{&paid, &later.paid}})
    for (const auto& [key, value] : *from) (*into)[key] += value;
}

void RevenueSums::add(const RevenueSums& later) {
  for (const auto& [code, value] : later.codes) {
    auto it = std::find_if(codes.begin(), codes.end(),
                           [&](const auto& known) { return known.first == code; });
    if (it == codes.end()) {
      codes.emplace_back(code, value);
    } else {
      it->second += value;
    }
  }
}

ExpenditureSums expenditureOfMonth(db::Connection& db, const EntityFilter& filter,
                                   const text::Date& ini, const text::Date& fim) {
  ExpenditureSums s;
  s.committed = allocationSums(
      db, filter,
      "SELECT DESPES.FICHA,DESPES.CATEC, SUM(DESPES.VADEM) FROM DESPES INNER JOIN DESDIS ON "
      "DESDIS.FICHA=DESPES.FICHA WHERE DATAE>=? AND DATAE<=? {f} GROUP BY "
      "DESPES.FICHA,DESPES.CATEC",
      {ini, fim});
  s.liquidated = allocationSums(
      db, filter,
      "SELECT DESPES.FICHA,DESPES.CATEC, SUM(VIEWLIQ.VADEM) AS LIQ FROM VIEWLIQ INNER JOIN "
      "DESPES ON DESPES.PKEMP=VIEWLIQ.PKEMP INNER JOIN DESDIS ON DESDIS.FICHA=DESPES.FICHA WHERE "
      "VIEWLIQ.DATAE >=? AND VIEWLIQ.DATAE <=? AND DESDIS.EXTRA='N' {f} GROUP BY "
      "DESPES.FICHA,DESPES.CATEC",
      {ini, fim});
  s.paid = allocationSums(
      db, filter,
      "SELECT DESPES.FICHA,DESPES.CATEC, SUM(VIEWVAPAG.VAPAG) FROM VIEWVAPAG INNER JOIN DESPES "
      "ON DESPES.PKEMP=VIEWVAPAG.PKEMP INNER JOIN DESDIS ON DESDIS.FICHA=DESPES.FICHA WHERE "
      "VIEWVAPAG.DTPAG>=? AND VIEWVAPAG.DTPAG<=? {f} GROUP BY DESPES.FICHA, DESPES.CATEC ",
      {ini, fim});
  return s;
}

ExpenditureSums expenditureToDate(db::Connection& db, const EntityFilter& filter,
                                  const text::Date& fim) {
  ExpenditureSums s;
  s.committed = allocationSums(
      db, filter,
      "SELECT DESPES.FICHA,DESPES.CATEC, SUM(DESPES.VADEM) FROM DESPES INNER JOIN DESDIS ON "
      "DESDIS.FICHA=DESPES.FICHA WHERE DESPES.DATAE <=?  {f}GROUP BY DESPES.FICHA,DESPES.CATEC",
      {fim});
  s.liquidated = allocationSums(
      db, filter,
      "SELECT DESPES.FICHA,DESPES.CATEC, SUM(VIEWLIQ.VADEM) AS LIQ FROM VIEWLIQ INNER JOIN "
      "DESPES ON DESPES.PKEMP=VIEWLIQ.PKEMP INNER JOIN DESDIS ON DESDIS.FICHA=DESPES.FICHA WHERE "
      " VIEWLIQ.DATAE <=? AND DESDIS.EXTRA='N'  {f} GROUP BY DESPES.FICHA,DESPES.CATEC",
      {fim});
  s.paid = allocationSums(
      db, filter,
      "SELECT DESPES.FICHA,DESPES.CATEC,SUM(VIEWVAPAG.VAPAG) FROM VIEWVAPAG INNER JOIN DESPES ON "
      "DESPES.PKEMP=VIEWVAPAG.PKEMP INNER JOIN DESDIS ON DESDIS.FICHA=DESPES.FICHA WHERE "
      "VIEWVAPAG.DTPAG <=? {f} GROUP BY DESPES.FICHA,DESPES.CATEC",
      {fim});
  return s;
}

RevenueSums revenueOfMonth(db::Connection& db, const EntityFilter& filter, const text::Date& ini,
                           const text::Date& fim) {
  return revenueSums(db, filter, "RECEIT.DTLAN >=? AND RECEIT.DTLAN <=?", {ini, fim});
}

RevenueSums revenueToDate(db::Connection& db, const EntityFilter& filter, const text::Date& fim) {
  return revenueSums(db, filter, "RECEIT.DTLAN <=?", {fim});
}

}  // namespace incorpora::generator
