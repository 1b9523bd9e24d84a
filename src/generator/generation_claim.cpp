#include "generator/generation_claim.h"

namespace incorpora::generator {
namespace {

// Two runs may both find the table or the row missing: the one that loses the race finds them
// made by the other.
void makeClaimRow(db::Connection& db) {
  if (!db.queryOne("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TRAVA_GERACAO'")) {
    try {
      db.execute("CREATE TABLE TRAVA_GERACAO (ID INTEGER NOT NULL PRIMARY KEY, INICIO TIMESTAMP)");
    } catch (const db::Error&) {
      if (!db.queryOne("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TRAVA_GERACAO'"))
        throw;
    }
  }
  if (db.queryOne("SELECT 1 FROM TRAVA_GERACAO WHERE ID = 1")) return;
  try {
    db.execute("INSERT INTO TRAVA_GERACAO (ID) VALUES (1)");
  } catch (const db::Error&) {
    if (!db.queryOne("SELECT 1 FROM TRAVA_GERACAO WHERE ID = 1")) throw;
  }
}

}  // namespace

std::unique_ptr<GenerationClaim> GenerationClaim::take(const std::string& library,
                                                       const db::ConnectParams& params) {
  auto db = std::make_unique<db::Connection>(library, params);
  makeClaimRow(*db);
  auto held = std::make_unique<db::Transaction>(*db, db::LockWait::NoWait);
  try {
    db->execute("UPDATE TRAVA_GERACAO SET INICIO = CURRENT_TIMESTAMP WHERE ID = 1");
  } catch (const db::Error& e) {
    if (e.kind() != db::ErrorKind::UpdateConflict && e.kind() != db::ErrorKind::LockConflict) throw;
    return nullptr;
  }
  return std::unique_ptr<GenerationClaim>(new GenerationClaim(std::move(db), std::move(held)));
}

// The scope rolls back before its connection goes: nothing of the claim was ever committed.
GenerationClaim::~GenerationClaim() { held_.reset(); }

}  // namespace incorpora::generator
