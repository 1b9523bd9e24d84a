#include "support/update_conflict.h"

#include <thread>

#include "platform/db/transaction.h"
#include "support/test_database.h"

namespace incorpora::testing {

std::exception_ptr concurrentUpdateError(db::Connection& holder, const std::string& change,
                                         const std::string& conflicting) {
  db::Transaction holding(holder);
  holder.execute(change);
  db::Connection other(clientLibrary(), embedded(holder.database()));
  std::int64_t otherId =
      (*other.queryOne("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"))[0].asInt();
  std::exception_ptr error;
  std::thread waiting([&] {
    try {
      other.execute(conflicting);
    } catch (...) {
      error = std::current_exception();
    }
  });
  // Each query is a transaction of its own, so each sees a fresh monitoring snapshot.
  db::Connection watcher(clientLibrary(), embedded(holder.database()));
  while (!watcher.queryOne(
      "SELECT 1 FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = ? AND MON$STATE = 1", {otherId}))
    std::this_thread::yield();
  holding.commit();
  waiting.join();
  return error;
}

}  // namespace incorpora::testing
