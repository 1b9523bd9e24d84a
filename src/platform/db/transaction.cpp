#include "platform/db/transaction.h"

namespace incorpora::db {

void inTransaction(Connection& conn, const std::function<void()>& work) {
  conn.startTransaction();
  try {
    work();
    conn.commit();
  } catch (...) {
    conn.rollback();
    throw;
  }
}

}  // namespace incorpora::db
