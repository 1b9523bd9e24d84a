/*
 * Keeps DOTAC in DESDIS in line with DESORC. A sync first collects the differing fichas in one
 * read transaction, then rewrites each ficha in a transaction of its own. A negative commitment
 * raises one allocation until the next sync puts it back.
 */
#include "incorporation/budget/allocation_budget.h"

#include <vector>

#include "common/rounding.h"
#include "platform/db/connection.h"
#include "platform/db/transaction.h"

namespace incorpora::incorporation {

void syncAllocationBudgets(db::Connection& conn, std::int64_t empresa) {
  std::vector<db::Value> fichas;
  {
    db::Transaction read(conn);
    // When a ficha has no DESORC row, the subquery yields NULL and the <> test is not true, so
    // that ficha is never listed.
    for (db::ResultSet rs = conn.query("SELECT A.FICHA FROM DESDIS A WHERE A.DOTAC <> (SELECT "
                                       "B.DOTAC FROM DESORC B WHERE B.FICHA = A.FICHA) AND "
                                       "A.EMPRESA = ?",
                                       {empresa});
         rs.next();)
      fichas.push_back(rs[0]);
    read.commit();
  }
  for (const db::Value& ficha : fichas) {
    db::Transaction step(conn);
    conn.execute(
        "UPDATE DESDIS SET DOTAC = (SELECT COALESCE(DOTAC, 0) FROM DESORC WHERE FICHA = "
        "?) WHERE FICHA = ?",
        {ficha, ficha});
    step.commit();
  }
}

void raiseForNegativeCommitment(db::Connection& conn, std::int64_t ficha, std::int64_t empresa,
                                text::Currency VADEM) {
  db::Transaction step(conn);
  // VADEM is negative here, so the raise is positive: a VADEM of -150.00 adds 150.00. A ficha of
  // another company matches no row and stays unchanged.
  conn.execute("UPDATE DESDIS SET DOTAC = DOTAC + ? WHERE FICHA = ? AND EMPRESA = ?",
               {RoundToDecimals(2, -VADEM), ficha, empresa});
  step.commit();
}

}  // namespace incorpora::incorporation
