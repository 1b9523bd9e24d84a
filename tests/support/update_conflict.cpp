/*
 * Makes two attachments meet on the same data. The holder's transaction stays open over the
 * holding work while a thread runs the waiting work on a second attachment. The main thread polls
 * the monitoring tables through a third attachment until that second attachment shows as waiting,
 * or its work has ended, and then commits. concurrentUpdateError is the form with one statement on
 * each side.
 */
#include "support/update_conflict.h"

#include <atomic>
#include <thread>

#include "platform/db/transaction.h"
#include "support/test_database.h"

namespace incorpora::testing {

std::exception_ptr concurrentUpdateError(db::Connection& holder, const std::string& change,
                                         const std::string& conflicting) {
  return concurrentError(
      holder, [&](db::Connection& db) { db.execute(change); },
      [&](db::Connection& db) { db.execute(conflicting); });
}

std::exception_ptr concurrentError(db::Connection& holder,
                                   const std::function<void(db::Connection&)>& holding,
                                   const std::function<void(db::Connection&)>& waiting,
                                   const std::string& waitsFor) {
  // Open until the commit below; this transaction is what the waiting work blocks on.
  db::Transaction held(holder);
  holding(holder);
  db::Connection other(clientLibrary(), embedded(holder.database()));
  // The second attachment's id, bound as the single parameter of waitsFor.
  std::int64_t otherId =
      (*other.queryOne("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"))[0].asInt();
  std::exception_ptr error;
  // Set by the thread, so the loop also stops when the waiting work never blocked.
  std::atomic<bool> ended = false;
  std::thread second([&] {
    try {
      waiting(other);
    } catch (...) {
      error = std::current_exception();
    }
    ended = true;
  });
  // Each query is a transaction of its own, so each sees a fresh monitoring snapshot.
  db::Connection watcher(clientLibrary(), embedded(holder.database()));
  while (!ended && !watcher.queryOne(waitsFor, {otherId})) std::this_thread::yield();
  // Committed only once the waiter is seen waiting; committing earlier would let its statement run
  // without meeting the held transaction.
  held.commit();
  // The thread's lambda captures error, ended and other by reference, so it is joined before they
  // go out of scope and before error is read.
  second.join();
  return error;
}

}  // namespace incorpora::testing
