#pragma once

#include <memory>
#include <string>

#include "platform/db/connection.h"

namespace incorpora::db {

// A transaction scope on a connection. The outermost scope is the connection's transaction;
// a scope opened while another is open is a savepoint inside it. commit() ends the scope well:
// the outermost commits, an inner one releases its savepoint, so that its work stays for the
// outer scope to commit or roll back. A scope that ends without commit() (an exception, an
// early return, rollback()) undoes its own work only: the outermost rolls back the transaction,
// an inner one rolls back to its savepoint. Scopes end innermost first.
class Transaction {
 public:
  explicit Transaction(Connection& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit();
  void rollback();
  // A savepoint inside an outer scope.
  bool nested() const { return level_ > 1; }
  bool active() const { return active_; }

 private:
  void checkInnermost() const;
  std::string savepoint() const;

  Connection& conn_;
  std::shared_ptr<Session> session_;
  int level_;
  bool active_ = true;
};

}  // namespace incorpora::db
