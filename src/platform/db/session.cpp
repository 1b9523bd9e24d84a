/*
 * Holds the state of one attachment: it begins transactions, tracks cursors and statements weakly
 * so that close() can empty their handles before detaching, and converts text between UTF-8 and
 * the connection's character set.
 */
#include "platform/db/session.h"

#include <algorithm>

#include "platform/db/client_library.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/text/cp1252.h"

namespace incorpora::db {

Firebird::IAttachment* Session::attached() const {
  if (!attachment) throw Error("A conexão com a base de dados não está aberta");
  return attachment.get();
}

Handle<Firebird::ITransaction> Session::begin(bool readOnly) const {
  // Read committed with record versions, waiting on locks; only read or write depends on the
  // argument.
  const unsigned char tpb[] = {isc_tpb_version3,
                               static_cast<unsigned char>(readOnly ? isc_tpb_read : isc_tpb_write),
                               isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait};
  Status st(*lib);
  return {*lib, attached()->startTransaction(&st, sizeof tpb, tpb)};
}

namespace {

// Drops the entries of objects already gone once the list has grown, so that it stays short.
template <typename T>
void keepLive(std::vector<std::weak_ptr<T>>& list, const std::shared_ptr<T>& added) {
  // Pruning only when the vector is full and at least 64 long means it happens just before a
  // reallocation, not on every insert.
  if (list.size() >= 64 && list.size() == list.capacity())
    std::erase_if(list, [](const std::weak_ptr<T>& w) { return w.expired(); });
  list.push_back(added);
}

}  // namespace

void Session::track(const std::shared_ptr<OpenCursor>& cursor) { keepLive(cursors, cursor); }

void Session::track(const std::shared_ptr<Statement>& statement) {
  keepLive(statements, statement);
}

void Session::close() {
  // Handles of cursors and statements that outlive the session are emptied before the attachment
  // goes, because they belong to it.
  for (auto& w : cursors)
    if (auto c = w.lock()) {
      c->cursor.reset();
      c->ownTx.reset();
    }
  for (auto& w : statements)
    if (auto s = w.lock()) s->stmt_.reset();
  cursors.clear();
  statements.clear();
  transaction.reset();
  depth = 0;
  if (!attachment) return;
  Status st(*lib);
  Handle<Firebird::IAttachment> att = std::move(attachment);
  att->detach(&st);
  att.disposed();
}

std::string Session::toDatabase(std::string_view utf8) const {
  // When charsetId is 4 the bytes pass through unchanged; any other id converts through CP1252.
  return charsetId == 4 ? std::string(utf8) : text::utf8ToCp1252(utf8);
}

std::string Session::fromDatabase(std::string_view bytes) const {
  return charsetId == 4 ? std::string(bytes) : text::cp1252ToUtf8(bytes);
}

}  // namespace incorpora::db
