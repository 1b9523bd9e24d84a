/*
 * Opens the final apply's transaction unless one is already open, ends it by commit or rollback on
 * the failed flag, and rolls back any open one on the error path.
 */
#include "incorporation/run_transaction.h"

namespace incorpora::incorporation {

void BeginFinalApply(db::Connection& db) {
  if (!db.inTransaction()) db.startTransaction();
}

void EndFinalApply(db::Connection& db, bool failed) {
  if (failed) {
    db.rollback();
  } else {
    db.commit();
  }
}

void RollbackOpenTransaction(db::Connection& db) {
  if (db.inTransaction()) db.rollback();
}

}  // namespace incorpora::incorporation
