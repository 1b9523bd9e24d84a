#include "common/shared_rows.h"

#include "common/catalogue.h"
#include "common/row_claim.h"

namespace incorpora {
namespace {

// Every run that waited for the row and lost it to a third one tries again.
constexpr int kTries = 20;
// Entities are numbered from 1: this row of the incorporation's claims names none.
constexpr std::int64_t kRegistersRow = -1;

}  // namespace

db::ExecResult UpdateSharedRow(db::Connection& db, const std::string& sql,
                               const db::Params& params) {
  for (int tries = 1;; ++tries) {
    try {
      return db.execute(sql, params);
    } catch (const db::Error& e) {
      if (e.kind() != db::ErrorKind::UpdateConflict) throw;
      if (tries == kTries) throw db::Error(kSharedRowBusy, e);
    }
  }
}

// Two runs may both find it missing and both add it: the lock then takes both rows.
void PrepareSharedRegisters(db::Connection& db) {
  CreateClaimTable(db, kIncorporationClaims);
  const std::string table = kIncorporationClaims;
  if (db.queryOne("SELECT 1 FROM " + table + " WHERE ID = ?", {kRegistersRow})) return;
  db.execute("INSERT INTO " + table + " (ID) VALUES (?)", {kRegistersRow});
}

// A database no run has claimed has no run to wait for.
void LockSharedRegisters(db::Connection& db) {
  if (!TableExists(db, kIncorporationClaims)) return;
  UpdateSharedRow(db,
                  std::string("UPDATE ") + kIncorporationClaims +
                      " SET INICIO = CURRENT_TIMESTAMP WHERE ID = ?",
                  {kRegistersRow});
}

}  // namespace incorpora
