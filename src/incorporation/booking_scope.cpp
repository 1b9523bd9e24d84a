/*
 * Guards that undo their work when their scope exits without a commit. BookingScope starts a
 * transaction when none is open, or else sets the BOOKING savepoint inside the caller's
 * transaction. StepSavepoint sets BOOKING_STEP inside that, and keep() or undo() closes it.
 */
#include "incorporation/booking_scope.h"

namespace incorpora::incorporation {

namespace {
const char* const kBookingSavepoint = "BOOKING";
const char* const kStepSavepoint = "BOOKING_STEP";

// This is noexcept so destructors can call it during unwinding. Any error from the rollback
// statement is swallowed.
void undoQuietly(db::Connection& conn, const std::string& sql) noexcept {
  try {
    conn.execute(sql);
  } catch (...) {
    // The connection is gone: the database drops the transaction itself.
  }
}
}  // namespace

BookingScope::BookingScope(db::Connection& conn)
    : conn_(conn), ownTransaction_(!conn.inTransaction()) {
  if (ownTransaction_) {
    conn_.startTransaction();
  } else {
    conn_.execute(std::string("SAVEPOINT ") + kBookingSavepoint);
  }
}

BookingScope::~BookingScope() {
  if (done_) return;
  if (ownTransaction_) {
    try {
      conn_.rollback();
    } catch (...) {
    }
  } else {
    undoQuietly(conn_, std::string("ROLLBACK TO SAVEPOINT ") + kBookingSavepoint);
  }
}

// If the commit or the release throws, done_ stays false, so the destructor still rolls back.
void BookingScope::commit() {
  if (ownTransaction_) {
    conn_.commit();
  } else {
    conn_.execute(std::string("RELEASE SAVEPOINT ") + kBookingSavepoint);
  }
  done_ = true;
}

StepSavepoint::StepSavepoint(db::Connection& conn) : conn_(conn) {
  conn_.execute(std::string("SAVEPOINT ") + kStepSavepoint);
}

StepSavepoint::~StepSavepoint() {
  if (!done_) undoQuietly(conn_, std::string("ROLLBACK TO SAVEPOINT ") + kStepSavepoint);
}

void StepSavepoint::keep() {
  conn_.execute(std::string("RELEASE SAVEPOINT ") + kStepSavepoint);
  done_ = true;
}

void StepSavepoint::undo() {
  conn_.execute(std::string("ROLLBACK TO SAVEPOINT ") + kStepSavepoint);
  done_ = true;
}

}  // namespace incorpora::incorporation
