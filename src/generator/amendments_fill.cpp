/*
 * Copies into INCORPAD each DESALD change whose decree is in CADDECRETO, with the allocation's
 * classification from DESDIS and the entity filter applied. It then marks in QUANTAS the FICHAs
 * whose CODLO, CFPRO and CATEC are shared by more than one DESDIS allocation. The marks are
 * gathered first and written in one transaction.
 */
#include "generator/amendments_fill.h"

#include <vector>

#include "platform/db/transaction.h"

namespace incorpora::generator {
namespace {

// The FICHA>0 test drops the rows the LEFT JOIN left without an allocation.
constexpr const char* kFill =
    "INSERT INTO INCORPAD (MES,NLANC,FICHA,DECRETO,DECRETONUM,DECRETOTIPO,IE,DTLAN,CFPRO,CATEC,"
    "CODLO,VINGRUPO,VINCODIGO,FONGRUPO,FONCODIGO,ESFERA,DOTAC,VALOR) SELECT EXTRACT(MONTH FROM "
    "DESALD.DTLAN),NLANC,DESALD.FICHA,DESALD.DECRETO,CADDECRETO.DECRETONUM,"
    "CADDECRETO.DECRETOTIPO,DESALD.IE,DESALD.DTLAN,DESDIS.CFPRO,DESDIS.CATEC,DESDIS.CODLO,"
    "DESDIS.VINGRUPO,DESDIS.VINCODIGO,DESDIS.FONGRUPO,DESDIS.FONCODIGO,DESDIS.ESFERA,"
    "DESDIS.DOTAC,DESALD.VALOR FROM DESALD  INNER JOIN CADDECRETO ON CADDECRETO.DECRETO = "
    "DESALD.DECRETO LEFT JOIN DESDIS ON DESDIS.FICHA=DESALD.FICHA WHERE DESDIS.FICHA>0 ";

}  // namespace

void FillAmendments(db::Connection& db, const EntityFilter& filter) {
  db::Params params;
  filter.bind(params);
  db.execute(kFill + filter.sql("DESDIS"), params);

  // The count depends only on the allocation, so every row of one allocation gets the same mark.
  std::vector<std::pair<db::Value, std::int64_t>> marks;
  for (auto rs = db.query("SELECT DISTINCT FICHA FROM INCORPAD"); rs.next();) {
    auto c = db.queryOne("select codlo,cfpro,catec from desdis where ficha=?", {rs[0]});
    // A FICHA not found in DESDIS gets no mark.
    if (!c) continue;
    auto n = db.queryOne(
        "SELECT COUNT(FICHA) quantas FROM DESDIS WHERE CODLO=? AND CFPRO=? AND CATEC=? ",
        {(*c)["CODLO"].asText(), (*c)["CFPRO"].asText(), (*c)["CATEC"].asText()});
    // A count of one leaves QUANTAS as inserted.
    if ((*n)[0].asInt() > 1) marks.emplace_back(rs[0], (*n)[0].asInt());
  }
  db::Transaction tx(db);
  for (const auto& [ficha, count] : marks)
    db.execute("UPDATE INCORPAD SET QUANTAS=? WHERE FICHA=?", {count, ficha});
  tx.commit();
}

}  // namespace incorpora::generator
