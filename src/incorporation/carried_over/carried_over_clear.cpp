#include "incorporation/carried_over/carried_over_clear.h"

#include <algorithm>
#include <vector>

#include "app/tdm.h"
#include "incorporation/writing/lock_guard.h"

namespace incorpora::incorporation {

namespace {

const std::string kCarried =
    "(SELECT PKEMP FROM DESPES INNER JOIN DESDIS ON DESDIS.FICHA=DESPES.FICHA AND DESDIS.BALCO "
    "LIKE '3211%' AND DESDIS.EMPRESA=?)";

// The entity's carried-over commitments, read once from its allocations: the statements below
// reach their rows by key, where a subquery under IN would scan each table whole.
std::vector<std::int64_t> carriedCommitments(app::TDM& dm, std::int64_t entity) {
  std::vector<std::int64_t> keys;
  for (db::ResultSet rs = dm.qrAtualiza.Open(
           "SELECT DESPES.PKEMP FROM DESDIS INNER JOIN DESPES ON DESPES.FICHA=DESDIS.FICHA WHERE "
           "DESDIS.BALCO LIKE '3211%' AND DESDIS.EMPRESA=? ORDER BY DESPES.PKEMP",
           {entity});
       rs.next();)
    keys.push_back(rs[0].asInt());
  return keys;
}

// Runs `sql` + " PKEMP IN (...)" over the keys, a few hundred at a time.
void byKeys(app::TDM& dm, const std::string& sql, const std::vector<std::int64_t>& keys) {
  constexpr std::size_t kChunk = 500;
  for (std::size_t from = 0; from < keys.size(); from += kChunk) {
    db::Params params;
    std::string marks;
    for (std::size_t i = from; i < std::min(keys.size(), from + kChunk); ++i) {
      marks += marks.empty() ? "?" : ",?";
      params.emplace_back(keys[i]);
    }
    dm.qrAtualiza.ExecSQL(sql + " PKEMP IN (" + marks + ")", params);
  }
}

// Zeroes the amounts of one sign, then the other: negative rows first.
void zeroAmounts(app::TDM& dm, const std::vector<std::int64_t>& keys) {
  for (const char* sign : {"VADEM<0", "VADEM>0"}) {
    const std::string where = std::string(" WHERE ") + sign + " AND";
    byKeys(dm,
           "UPDATE DESSUB SET VADEM=0, ANULA = 0, VAPAG=0, NUMSUBA = NULL,EMAED=0, SATUA=0" + where,
           keys);
    byKeys(dm, "UPDATE VIEWLIQ SET VADEM=0, ANULA = 0, VAPAG=0, NUMSUBA = NULL" + where, keys);
    byKeys(dm,
           "UPDATE DESPES SET VADEM=0, ANULA = 0, VAPAG=0, PKEMPA = NULL,NEMPG= CASE WHEN NEMPG=0 "
           "THEN 1 ELSE NEMPG END" +
               where,
           keys);
  }
}

// An order's link (SUBORD or EMPORD) to a carried-over commitment, or to any other commitment.
std::string linked(const char* table, bool toOthers) {
  return std::string("EXISTS (SELECT 1 FROM ") + table + " L WHERE L.ORDPG=O.ORDPG AND L.PKEMP " +
         (toOthers ? "NOT IN " : "IN ") + kCarried + ")";
}

// The entity's orders that pay the carried-over commitments and nothing else: once those are
// gone, the orders and their bank movements would stay in the books with money, unlinked.
std::vector<std::int64_t> ordersOnlyTheyPay(app::TDM& dm, std::int64_t entity) {
  const std::string sql = "SELECT O.ORDPG FROM ORDPAG O WHERE O.EMPRESA=? AND (" +
                          linked("SUBORD", false) + " OR " + linked("EMPORD", false) +
                          ") AND NOT " + linked("SUBORD", true) + " AND NOT " +
                          linked("EMPORD", true);
  std::vector<std::int64_t> orders;
  for (db::ResultSet rs = dm.qrAtualiza.Open(sql, {entity, entity, entity, entity, entity});
       rs.next();)
    orders.push_back(rs[0].asInt());
  return orders;
}

void clear(app::TDM& dm, std::int64_t entity) {
  const std::vector<std::int64_t> orders = ordersOnlyTheyPay(dm, entity);
  dm.qrAtualiza.ExecSQL(
      "UPDATE ORDPAG SET COMP='N' WHERE ORDPG IN (SELECT ORDPG FROM SUBORD WHERE PKEMP IN " +
          kCarried + ") AND EMPRESA=?",
      {entity, entity});
  const std::vector<std::int64_t> keys = carriedCommitments(dm, entity);
  zeroAmounts(dm, keys);
  for (const char* table : {"SUBORD", "DESSUB", "VIEWLIQ", "NOTA", "DESPES"})
    byKeys(dm, std::string("DELETE FROM ") + table + " WHERE", keys);
  for (std::int64_t ordpg : orders) {
    dm.qrAtualiza.ExecSQL("DELETE FROM CHEQORD WHERE ORDPG=?", {ordpg});
    dm.qrAtualiza.ExecSQL("DELETE FROM ORDPAG WHERE ORDPG=?", {ordpg});
  }
}

}  // namespace

bool isCityHall(app::TDM& dm, const EntityCode& entity) {
  auto row = dm.qraux.OpenOne("SELECT EMPRESA FROM CADCLI", {});
  return row && (*row)[0].asText() == entity.text();
}

void clearCarriedOver(app::TDM& dm, const EntityCode& entity) {
  if (isCityHall(dm, entity)) return;
  BookWithEntityUnlocked(dm, entity, [&] { clear(dm, entity.number()); });
}

}  // namespace incorpora::incorporation
