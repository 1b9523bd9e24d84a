/*
 * Times the least a booking can cost: for each allocation, six plain inserts run in one
 * transaction that commits at its end, from the commitment in DESPES to the bank movement in
 * CHEQORD. The keys of DESPES and ORDPAG are read back through RETURNING rather than taken from
 * the 0 given, and are passed to the rows that refer to them.
 */
#include "booking_bound.h"

#include "platform/db/transaction.h"
#include "timing.h"

namespace incorpora::bench {

double boundRound(db::Connection& conn, const std::vector<std::int64_t>& fichas) {
  auto start = Clock::now();
  for (std::int64_t ficha : fichas) {
    // One transaction per allocation, so a round makes as many commits as there are allocations.
    db::Transaction scope(conn);
    auto pkemp = (*conn.execute("INSERT INTO DESPES (PKEMP, FICHA, CODIF, DATAE, VENCI, VADEM, "
                                "VAPAG, TPEM, INCORPORADO) VALUES (0, ?, 1, '2018-12-31', "
                                "'2018-12-31', 100, 30, 'OR', 'B') RETURNING PKEMP",
                                {ficha})
                       .returned)[0];
    conn.execute(
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM, INCORPORADO) VALUES (?, 1, "
        "'2018-12-31', 60, 'S')",
        {pkemp});
    conn.execute(
        "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, PARCELA, DATAE, VADEM) VALUES (?, "
        "1, 1, 1, '2018-12-31', 30)",
        {pkemp});
    auto ordpg = (*conn.execute("INSERT INTO ORDPAG (ORDPG, CODIF, EMPRESA, DATAE, DTPAG, "
                                "VALOR, COMP) VALUES (0, 1, 2, '2018-12-31', '2018-12-31', 30, "
                                "'S') RETURNING ORDPG")
                       .returned)[0];
    conn.execute("INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB, COMP) VALUES (?, ?, 1, 'N')",
                 {ordpg, pkemp});
    conn.execute(
        "INSERT INTO CHEQORD (CHEQORD, ORDPG, CONTA, CONTAD, CHEQN, DTLAN, VALOR) "
        "VALUES (0, ?, '5001-7', 1, '000000', '2018-12-31', 30)",
        {ordpg});
    scope.commit();
  }
  return secondsSince(start);
}

}  // namespace incorpora::bench
