#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/handle.h"

namespace incorpora::db {

class Statement;

// An open cursor and the transaction of its own it may run in.
struct OpenCursor {
  Handle<Firebird::IResultSet> cursor;
  Handle<Firebird::ITransaction> ownTx;
};

// The attachment and its transaction, shared by a connection with its statements and result
// sets: whichever of them lives longest, none reaches a closed attachment through a dangling
// reference.
struct Session {
  std::shared_ptr<ClientLibrary> lib;
  Handle<Firebird::IAttachment> attachment;
  Handle<Firebird::ITransaction> transaction;  // the outermost open transaction scope
  int depth = 0;                               // open scopes; each inner one is a savepoint
  bool ddlInTransaction = false;
  unsigned charsetId = 0;
  std::uint64_t statementsRun = 0;
  // What may outlive the connection; closing ends them while the attachment is still there.
  std::vector<std::weak_ptr<OpenCursor>> cursors;
  std::vector<std::weak_ptr<Statement>> statements;

  void track(const std::shared_ptr<OpenCursor>& cursor);
  void track(const std::shared_ptr<Statement>& statement);
  // Closes cursors, rolls back and frees what is still open, then detaches.
  void close();

  // Throws Error when the connection was closed.
  Firebird::IAttachment* attached() const;
  Handle<Firebird::ITransaction> begin(bool readOnly) const;
  // Text crosses this boundary as UTF-8 inside, the connection character set outside.
  std::string toDatabase(std::string_view utf8) const;
  std::string fromDatabase(std::string_view bytes) const;
};

}  // namespace incorpora::db
