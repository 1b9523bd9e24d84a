#include "incorporation/carried_over_clear.h"

#include <vector>

#include "app/tdm.h"
#include "incorporation/lock_guard.h"

namespace incorpora::incorporation {

namespace {

const std::string kCarried =
    "(SELECT PKEMP FROM DESPES INNER JOIN DESDIS ON DESDIS.FICHA=DESPES.FICHA AND DESDIS.BALCO "
    "LIKE '3211%' AND DESDIS.EMPRESA=?)";

// Zeroes the amounts of one sign, then the other: negative rows first.
void zeroAmounts(app::TDM& dm, std::int64_t entity) {
  for (const char* sign : {"VADEM<0", "VADEM>0"}) {
    const std::string where = std::string(" WHERE ") + sign + " AND PKEMP IN " + kCarried;
    dm.qrAtualiza.ExecSQL(
        "UPDATE DESSUB SET VADEM=0, ANULA = 0, VAPAG=0, NUMSUBA = NULL,EMAED=0, SATUA=0" + where,
        {entity});
    dm.qrAtualiza.ExecSQL("UPDATE VIEWLIQ SET VADEM=0, ANULA = 0, VAPAG=0, NUMSUBA = NULL" + where,
                          {entity});
    dm.qrAtualiza.ExecSQL(
        "UPDATE DESPES SET VADEM=0, ANULA = 0, VAPAG=0, PKEMPA = NULL,NEMPG= CASE WHEN NEMPG=0 "
        "THEN 1 ELSE NEMPG END" +
            where,
        {entity});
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
  zeroAmounts(dm, entity);
  for (const char* table : {"SUBORD", "DESSUB", "VIEWLIQ", "NOTA", "DESPES"})
    dm.qrAtualiza.ExecSQL(std::string("DELETE FROM ") + table + " WHERE PKEMP IN " + kCarried,
                          {entity});
  for (std::int64_t ordpg : orders) {
    dm.qrAtualiza.ExecSQL("DELETE FROM CHEQORD WHERE ORDPG=?", {ordpg});
    dm.qrAtualiza.ExecSQL("DELETE FROM ORDPAG WHERE ORDPG=?", {ordpg});
  }
}

}  // namespace

bool isCityHall(app::TDM& dm, const std::string& empresa) {
  auto row = dm.qraux.OpenOne("SELECT EMPRESA FROM CADCLI", {});
  return row && (*row)[0].asText() == empresa;
}

void clearCarriedOver(app::TDM& dm, const std::string& empresa) {
  if (isCityHall(dm, empresa)) return;
  BookWithEntityUnlocked(dm, empresa, [&] { clear(dm, std::stoll(empresa)); });
}

}  // namespace incorpora::incorporation
