/*
 * Walks an open cursor row by row into one reused buffer, unpacking each fetch into row_. Running
 * out of rows or calling close() ends the cursor and commits the cursor's own transaction, while
 * release() only clears the statement's open-cursor flag and drops the shared OpenCursor.
 */
#include <utility>

#include "platform/db/client_library.h"
#include "platform/db/connection.h"
#include "platform/db/session.h"

namespace incorpora::db {

ResultSet::ResultSet(std::shared_ptr<Statement> stmt, std::shared_ptr<OpenCursor> open)
    : stmt_(std::move(stmt)), open_(std::move(open)), columns_(stmt_->columns_) {
  buffer_.resize(stmt_->outLength_);
}

ResultSet::ResultSet(ResultSet&& o) noexcept = default;

ResultSet& ResultSet::operator=(ResultSet&& o) noexcept {
  if (this != &o) {
    // Releasing first clears the old statement's cursor flag before this takes over o's cursor.
    release();
    stmt_ = std::move(o.stmt_);
    open_ = std::move(o.open_);
    columns_ = std::move(o.columns_);
    buffer_ = std::move(o.buffer_);
    row_ = std::move(o.row_);
  }
  return *this;
}

ResultSet::~ResultSet() { release(); }

bool ResultSet::next() {
  if (!open_) return false;
  const Session& s = *stmt_->session_;
  try {
    s.attached();
    Status st(*s.lib);
    // Any result other than RESULT_OK, end of data included, closes the result set, so its own
    // transaction commits here.
    if (open_->cursor->fetchNext(&st, buffer_.data()) != Firebird::IStatus::RESULT_OK) {
      close();
      return false;
    }
    row_ =
        stmt_->unpackRow(buffer_.data(), open_->ownTx ? open_->ownTx.get() : s.transaction.get());
  } catch (...) {
    release();
    throw;
  }
  return true;
}

void ResultSet::close() {
  if (!open_) return;
  Status st(*stmt_->session_->lib);
  try {
    open_->cursor->close(&st);
    // Each object is marked disposed only after its call succeeds, so on failure it is left for
    // its owner to let go.
    open_->cursor.disposed();
    if (open_->ownTx) {
      open_->ownTx->commit(&st);
      open_->ownTx.disposed();
    }
  } catch (...) {
    release();
    throw;
  }
  release();
}

void ResultSet::release() noexcept {
  if (!open_) return;
  stmt_->cursorOpen_ = false;
  open_.reset();
}

}  // namespace incorpora::db
