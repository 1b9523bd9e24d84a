#include "common/entity_situation.h"

namespace incorpora {

// "+ 0" makes the read start from the entity's allocations and reach their commitments by
// FICHA: by date it would walk every commitment of the city hall.
std::string EntitySituation(const std::string& allocations) {
  return "(SELECT D.FICHA, D.PKEMP, CAST(D.VADEM + COALESCE((SELECT SUM(A.VADEM) FROM DESPES A "
         "WHERE A.PKEMPA = D.PKEMP AND A.TPEM = 'AN' AND A.DATAE + 0 <= CAST(? AS DATE)), 0) AS "
         "NUMERIC(18,2)) VADEM, CAST(COALESCE((SELECT SUM(L.VADEM) FROM DESLIQ L WHERE L.PKEMP = "
         "D.PKEMP AND L.DATAE + 0 <= CAST(? AS DATE)), 0) AS NUMERIC(18,2)) VALIQ, "
         "CAST(COALESCE((SELECT SUM(P.VAPAG) FROM VIEWVAPAG P WHERE P.PKEMP = D.PKEMP AND "
         "P.DTPAG + 0 <= CAST(? AS DATE)), 0) AS NUMERIC(18,2)) VAPAG, F.CODLO, F.CFPRO, D.CATEC "
         "FROM DESPES D JOIN DESDIS "
         "F ON F.FICHA + 0 = D.FICHA WHERE F.EMPRESA = ? AND D.DATAE + 0 <= CAST(? AS DATE) AND "
         "(COALESCE(D.TPEM, '') <> 'AN' OR D.PKEMPA IS NULL)" +
         (allocations.empty() ? std::string() : " AND (" + allocations + ")") + ") ";
}

db::Params EntitySituationParams(const text::Date& date, std::int64_t empresa) {
  return {date, date, date, empresa, date};
}

}  // namespace incorpora
