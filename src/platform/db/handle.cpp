/*
 * Ends each kind of client-library object for Handle::reset: objects with a closing call try it
 * through closeOrRelease, while metadata and builders are simply released or disposed.
 */
#include "platform/db/handle.h"

#include "platform/db/client_library.h"

namespace incorpora::db {
namespace {

// Calls the object's closing method; when it fails the object is released instead.
template <typename T, typename Close>
void closeOrRelease(const ClientLibrary& lib, T* object, Close close) noexcept {
  // A fresh status from the master interface collects a failure without throwing, and it is
  // disposed on every path.
  Firebird::CheckStatusWrapper st(lib.master()->getStatus());
  close(object, &st);
  // A failed closing call leaves the object alive, so the reference is dropped with release
  // instead.
  if (st.getState() & Firebird::IStatus::STATE_ERRORS) object->release();
  st.dispose();
}

}  // namespace

void letGo(const ClientLibrary& lib, Firebird::IAttachment* object) noexcept {
  closeOrRelease(lib, object, [](auto* o, auto* st) { o->detach(st); });
}

void letGo(const ClientLibrary& lib, Firebird::ITransaction* object) noexcept {
  // A transaction that is let go is rolled back, never committed.
  closeOrRelease(lib, object, [](auto* o, auto* st) { o->rollback(st); });
}

void letGo(const ClientLibrary& lib, Firebird::IStatement* object) noexcept {
  closeOrRelease(lib, object, [](auto* o, auto* st) { o->free(st); });
}

void letGo(const ClientLibrary& lib, Firebird::IResultSet* object) noexcept {
  closeOrRelease(lib, object, [](auto* o, auto* st) { o->close(st); });
}

void letGo(const ClientLibrary& lib, Firebird::IBlob* object) noexcept {
  closeOrRelease(lib, object, [](auto* o, auto* st) { o->cancel(st); });
}

void letGo(const ClientLibrary&, Firebird::IMessageMetadata* object) noexcept { object->release(); }

void letGo(const ClientLibrary&, Firebird::IMetadataBuilder* object) noexcept { object->release(); }

void letGo(const ClientLibrary&, Firebird::IXpbBuilder* object) noexcept { object->dispose(); }

}  // namespace incorpora::db
