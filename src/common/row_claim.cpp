#include "common/row_claim.h"

#include "common/catalogue.h"

namespace incorpora {
namespace {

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

// Two runs may both find the table or a column missing: the loser finds them made.
void CreateClaimTable(db::Connection& db, const std::string& table) {
  if (!TableExists(db, table)) {
    try {
      // No key: an index made by a run killed while creating the table blocks every later try.
      db.execute("CREATE TABLE " + table +
                 " (ID INTEGER NOT NULL, INICIO TIMESTAMP, CONEXAO BIGINT, USUARIO VARCHAR(63))");
    } catch (const db::Error&) {
      if (!TableExists(db, table)) throw;
    }
  }
  // Tables made before the claims named their holder.
  for (const char* column : {"CONEXAO BIGINT", "USUARIO VARCHAR(63)"}) {
    std::string name(column, std::string(column).find(' '));
    if (ColumnExists(db, table, name)) continue;
    try {
      db.execute("ALTER TABLE " + table + " ADD " + column);
    } catch (const db::Error&) {
      if (!ColumnExists(db, table, name)) throw;
    }
  }
}

std::unique_ptr<RowClaim> RowClaim::take(const std::string& library,
                                         const db::ConnectParams& params, const std::string& table,
                                         std::int64_t id) {
  auto db = std::make_unique<db::Connection>(library, params);
  makeClaimRow(*db, table, id);
  db::Transaction claim(*db, db::LockWait::NoWait);
  try {
    // Free, or held by an attachment of this user that no longer exists.
    db::ExecResult taken = db->execute(
        "UPDATE " + table +
            " C SET CONEXAO = CURRENT_CONNECTION, USUARIO = CURRENT_USER, INICIO = "
            "CURRENT_TIMESTAMP WHERE ID = ? AND (CONEXAO IS NULL OR (USUARIO = CURRENT_USER AND "
            "NOT EXISTS (SELECT 1 FROM MON$ATTACHMENTS A WHERE A.MON$ATTACHMENT_ID = "
            "C.CONEXAO)))",
        {id});
    if (taken.rowsAffected == 0) return nullptr;
  } catch (const db::Error& e) {
    if (e.kind() != db::ErrorKind::UpdateConflict && e.kind() != db::ErrorKind::LockConflict) throw;
    return nullptr;
  }
  claim.commit();
  return std::unique_ptr<RowClaim>(new RowClaim(std::move(db), table, id));
}

// A failure here leaves the row naming an attachment that ends with the connection: the next
// run takes it over.
RowClaim::~RowClaim() {
  try {
    db_->execute("UPDATE " + table_ +
                     " SET CONEXAO = NULL WHERE ID = ? AND CONEXAO = "
                     "CURRENT_CONNECTION",
                 {id_});
  } catch (const std::exception&) {
  }
}

}  // namespace incorpora
