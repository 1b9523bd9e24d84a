/*
 * Implements nested transaction scopes over one session by sharing its depth counter: a scope
 * takes level depth + 1. Level 1 begins the session's transaction, and any deeper level sets a
 * savepoint named after its level. Commit and rollback act only on the innermost open scope, and
 * the destructor rolls back any scope that is still active.
 */
#include "platform/db/transaction.h"

#include "platform/db/client_library.h"
#include "platform/db/session.h"
#include "platform/db/statement_counts.h"

namespace incorpora::db {

Transaction::Transaction(Connection& connection, LockWait lockWait)
    : conn_(connection), session_(connection.session_), level_(session_->depth + 1) {
  if (level_ == 1) {
    session_->transaction = session_->begin(false, lockWait);
  } else {
    conn_.execute("SAVEPOINT " + savepoint());
  }
  session_->depth = level_;
}

Transaction::~Transaction() {
  try {
    rollback();
  } catch (const std::exception&) {
    // A lost connection has nothing left to undo; the first error is already on its way.
  }
}

// Level 2 uses SCOPE_2; sibling scopes reuse a name, because a level is free again once its scope
// ends.
std::string Transaction::savepoint() const { return "SCOPE_" + std::to_string(level_); }

void Transaction::checkInnermost() const {
  if (!active_) throw Error("A transação já foi encerrada");
  if (session_->depth != level_)
    throw Error("Uma transação interna ainda está aberta nesta conexão");
}

void Transaction::commit() {
  checkInnermost();
  if (level_ > 1) {
    conn_.execute("RELEASE SAVEPOINT " + savepoint());
  } else {
    // On failure the transaction stays open and the destructor rolls it back.
    Status st(*session_->lib);
    session_->transaction->commit(&st);
    session_->transaction.disposed();
    statement_counts::addCommit();
    // After DDL in this transaction, the statements prepared before it are dropped from the
    // connection's cache.
    if (session_->ddlInTransaction) conn_.dropCachedStatements();
    session_->ddlInTransaction = false;
  }
  active_ = false;
  session_->depth = level_ - 1;
}

void Transaction::rollback() {
  if (!active_) return;
  if (!session_->attachment) {
    active_ = false;  // closing the connection rolled everything back
    return;
  }
  checkInnermost();
  // The scope is marked ended before anything is undone, so a failure while undoing does not leave
  // the depth pointing at it.
  active_ = false;
  session_->depth = level_ - 1;
  if (level_ > 1) {
    conn_.execute("ROLLBACK TO SAVEPOINT " + savepoint());
    return;
  }
  session_->ddlInTransaction = false;
  // Moving the handle out leaves the session without a transaction even if the rollback call
  // throws.
  Handle<Firebird::ITransaction> tx = std::move(session_->transaction);
  if (!tx) return;
  Status st(*session_->lib);
  tx->rollback(&st);
  tx.disposed();
}

}  // namespace incorpora::db
