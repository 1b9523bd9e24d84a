#pragma once

#include "platform/db/connection.h"

namespace incorpora::generator {

// Drops each staging table that exists and creates it again, empty.
void RecreateStagingTables(db::Connection& db);

// Drops INCORPA, INCORPAD and INCORPAE (INCORPA_RP stays). With ignoreErrors, a table that is
// already gone is no reason to stop.
void DropStagingTables(db::Connection& db, bool ignoreErrors);

}  // namespace incorpora::generator
