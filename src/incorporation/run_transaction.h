#pragma once

#include "platform/db/connection.h"

namespace incorpora::incorporation {

// The only transactions the run opens itself: the final apply's, and the rollback of the
// general error path.
void BeginFinalApply(db::Connection& db);
void EndFinalApply(db::Connection& db, bool failed);
void RollbackOpenTransaction(db::Connection& db);

}  // namespace incorpora::incorporation
