#pragma once

#include <string>

#include "platform/db/connection.h"

namespace incorpora::incorporation {

// The unit of work of one booking: a transaction of its own, or a savepoint inside the caller's
// transaction. Undone when it ends without commit(), so a failure or a kill leaves nothing
// half written.
class BookingScope {
 public:
  explicit BookingScope(db::Connection& conn);
  ~BookingScope();
  BookingScope(const BookingScope&) = delete;
  BookingScope& operator=(const BookingScope&) = delete;

  void commit();

 private:
  db::Connection& conn_;
  bool ownTransaction_;
  bool done_ = false;
};

// A step that may fail alone: its writes are undone when it reports failed rows.
class StepSavepoint {
 public:
  explicit StepSavepoint(db::Connection& conn);
  ~StepSavepoint();
  StepSavepoint(const StepSavepoint&) = delete;
  StepSavepoint& operator=(const StepSavepoint&) = delete;

  void keep();
  void undo();

 private:
  db::Connection& conn_;
  bool done_ = false;
};

}  // namespace incorpora::incorporation
