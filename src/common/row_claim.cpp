#include "common/row_claim.h"

namespace incorpora {
namespace {

bool tableExists(db::Connection& db, const std::string& table) {
  return db.queryOne("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?", {table})
      .has_value();
}

// Two runs may both find the row missing: the one that loses the race finds it made by the
// other.
void makeClaimRow(db::Connection& db, const std::string& table, std::int64_t id) {
  CreateClaimTable(db, table);
  const std::string exists = "SELECT 1 FROM " + table + " WHERE ID = ?";
  if (db.queryOne(exists, {id})) return;
  try {
    db.execute("INSERT INTO " + table + " (ID) VALUES (?)", {id});
  } catch (const db::Error&) {
    if (!db.queryOne(exists, {id})) throw;
  }
}

}  // namespace

// Two runs may both find the table missing: the loser finds it made.
void CreateClaimTable(db::Connection& db, const std::string& table) {
  if (tableExists(db, table)) return;
  try {
    // No key: an index made by a run killed while creating the table blocks every later try.
    db.execute("CREATE TABLE " + table + " (ID INTEGER NOT NULL, INICIO TIMESTAMP)");
  } catch (const db::Error&) {
    if (!tableExists(db, table)) throw;
  }
}

std::unique_ptr<RowClaim> RowClaim::take(const std::string& library,
                                         const db::ConnectParams& params, const std::string& table,
                                         std::int64_t id) {
  auto db = std::make_unique<db::Connection>(library, params);
  makeClaimRow(*db, table, id);
  auto held = std::make_unique<db::Transaction>(*db, db::LockWait::NoWait);
  try {
    db->execute("UPDATE " + table + " SET INICIO = CURRENT_TIMESTAMP WHERE ID = ?", {id});
  } catch (const db::Error& e) {
    if (e.kind() != db::ErrorKind::UpdateConflict && e.kind() != db::ErrorKind::LockConflict) throw;
    return nullptr;
  }
  return std::unique_ptr<RowClaim>(new RowClaim(std::move(db), std::move(held)));
}

// The scope rolls back before its connection goes.
RowClaim::~RowClaim() { held_.reset(); }

}  // namespace incorpora
