#include "incorporation/carried_over/carried_over_lookup.h"

#include "app/tdm.h"
#include "common/rounding.h"

namespace incorpora::incorporation {

std::optional<std::int64_t> carriedOverAllocation(app::TDM& dm, std::int64_t entity,
                                                  bool processed) {
  const std::string kind = processed ? "(RPROC='S')" : "(RPROC='N' OR RPROC IS NULL)";
  auto row = dm.qraux.OpenOne(
      "SELECT FIRST 1 FICHA FROM DESDIS WHERE BALCO LIKE '3211%' AND DESDIS.EMPRESA=? AND " + kind +
          " ORDER BY FICHA",
      {entity});
  if (!row) return std::nullopt;
  return (*row)[0].asInt();
}

std::optional<CarriedOverCommitment> carriedOverCommitment(app::TDM& dm, std::int64_t ficha,
                                                           const CarriedOverGroup& group) {
  // "PKEMP+0": ordered by the key's index, the read would walk every commitment of the city hall;
  // the allocation's few are sorted instead.
  auto row = dm.qraux.OpenOne(
      "SELECT FIRST 1 PKEMP,VADEM,CODIF FROM DESPES WHERE VADEM>0 AND FICHA=? AND ANO_RESTO=? "
      "AND CFPRO_ANT=? AND CATEC_ANT=? AND CODLO_ANT=? ORDER BY PKEMP+0",
      {ficha, group.ANO_RESTO, group.CFPRO, group.CATEC, group.CODLO});
  if (!row) return std::nullopt;
  const db::Row& r = *row;
  return CarriedOverCommitment{r[0].asInt(), r[1].asCurrency(), r[2].isNull() ? 0 : r[2].asInt()};
}

bool excessLiquidation(app::TDM& dm, std::int64_t pkemp, const text::Date& monthEnd,
                       text::Currency VALIQ) {
  // By the commitment's key alone: the date index would read every liquidation before the day.
  auto row = dm.qraux.OpenOne(
      "SELECT COALESCE(SUM(VADEM),0) FROM VIEWLIQ WHERE DATAE+0<? AND PKEMP=?", {monthEnd, pkemp});
  return row && RoundToDecimals(2, (*row)[0].asCurrency()) > RoundToDecimals(2, VALIQ);
}

}  // namespace incorpora::incorporation
