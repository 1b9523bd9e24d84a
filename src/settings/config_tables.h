#pragma once

namespace incorpora::db {
class Connection;
}

namespace incorpora::settings {

// Creates CONFIG and CONFIGF when absent and brings them to their current form: the CONTA and
// CONTAD columns, NOT NULL key columns, PK_CONFIG, PK_CONFIGF and the cascading FK_CONFIGF.
// Each piece is tested on its own, so one that failed (duplicate codes) is tried again at the
// next call; its error propagates and the pieces after it wait for that call too. The module's
// other tables, the month marks and the run claims, are made with them.
void CreateConfigTables(db::Connection& db);

}  // namespace incorpora::settings
