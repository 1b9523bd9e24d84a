#include <utility>

#include "platform/db/client_library.h"
#include "platform/db/connection.h"

namespace incorpora::db {

ResultSet::ResultSet(std::shared_ptr<Statement> stmt, Firebird::IResultSet* cursor,
                     Firebird::ITransaction* ownTx)
    : stmt_(std::move(stmt)), cursor_(cursor), ownTx_(ownTx), columns_(stmt_->columns_) {
  buffer_.resize(stmt_->outLength_);
}

ResultSet::ResultSet(ResultSet&& o) noexcept
    : stmt_(std::move(o.stmt_)),
      cursor_(std::exchange(o.cursor_, nullptr)),
      ownTx_(std::exchange(o.ownTx_, nullptr)),
      columns_(std::move(o.columns_)),
      buffer_(std::move(o.buffer_)),
      row_(std::move(o.row_)) {}

ResultSet& ResultSet::operator=(ResultSet&& o) noexcept {
  if (this != &o) {
    release();
    stmt_ = std::move(o.stmt_);
    cursor_ = std::exchange(o.cursor_, nullptr);
    ownTx_ = std::exchange(o.ownTx_, nullptr);
    columns_ = std::move(o.columns_);
    buffer_ = std::move(o.buffer_);
    row_ = std::move(o.row_);
  }
  return *this;
}

ResultSet::~ResultSet() { release(); }

bool ResultSet::next() {
  if (!cursor_) return false;
  Status st(*stmt_->lib_);
  try {
    if (cursor_->fetchNext(&st, buffer_.data()) != Firebird::IStatus::RESULT_OK) {
      close();
      return false;
    }
    row_ = stmt_->unpackRow(buffer_.data(), ownTx_ ? ownTx_ : stmt_->conn_.transaction_);
  } catch (Error& e) {
    e.addContext(stmt_->sql());
    release();
    throw;
  } catch (...) {
    release();
    throw;
  }
  return true;
}

void ResultSet::close() {
  if (!cursor_) return;
  Status st(*stmt_->lib_);
  Firebird::IResultSet* cursor = std::exchange(cursor_, nullptr);
  stmt_->cursorOpen_ = false;
  try {
    cursor->close(&st);
  } catch (...) {
    cursor->release();
    release();
    throw;
  }
  if (Firebird::ITransaction* tx = std::exchange(ownTx_, nullptr)) tx->commit(&st);
}

void ResultSet::release() noexcept {
  if (!stmt_) return;
  Status st(*stmt_->lib_);
  if (cursor_) {
    stmt_->cursorOpen_ = false;
    try {
      cursor_->close(&st);
    } catch (const Error&) {
      cursor_->release();
    }
    cursor_ = nullptr;
  }
  if (ownTx_) {
    try {
      ownTx_->rollback(&st);
    } catch (const Error&) {
      ownTx_->release();
    }
    ownTx_ = nullptr;
  }
}

}  // namespace incorpora::db
