#pragma once

#include <utility>

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
class IResultSet;
class IBlob;
class IMessageMetadata;
class IMetadataBuilder;
class IXpbBuilder;
}  // namespace Firebird

namespace incorpora::db {

class ClientLibrary;

// How each kind of client-library object is let go when its owner drops it: with its closing
// call (rollback, free, close, cancel, detach), which disposes of it on success, or else with a
// plain release. None throws.
void letGo(const ClientLibrary& lib, Firebird::IAttachment* object) noexcept;
void letGo(const ClientLibrary& lib, Firebird::ITransaction* object) noexcept;
void letGo(const ClientLibrary& lib, Firebird::IStatement* object) noexcept;
void letGo(const ClientLibrary& lib, Firebird::IResultSet* object) noexcept;
void letGo(const ClientLibrary& lib, Firebird::IBlob* object) noexcept;
void letGo(const ClientLibrary& lib, Firebird::IMessageMetadata* object) noexcept;
void letGo(const ClientLibrary& lib, Firebird::IMetadataBuilder* object) noexcept;
void letGo(const ClientLibrary& lib, Firebird::IXpbBuilder* object) noexcept;

// The one owner of a client-library object. Code that ends the object with its closing call
// itself (commit, free, close ...) calls disposed() once that call has succeeded; on every other
// path, exceptions included, the owner lets the object go.
template <typename T>
class Handle {
 public:
  Handle() = default;
  Handle(const ClientLibrary& lib, T* object) : lib_(&lib), object_(object) {}
  Handle(Handle&& o) noexcept : lib_(o.lib_), object_(std::exchange(o.object_, nullptr)) {}
  Handle& operator=(Handle&& o) noexcept {
    if (this != &o) {
      reset();
      lib_ = o.lib_;
      object_ = std::exchange(o.object_, nullptr);
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  void disposed() { object_ = nullptr; }
  void reset() noexcept {
    if (object_) letGo(*lib_, std::exchange(object_, nullptr));
  }

 private:
  const ClientLibrary* lib_ = nullptr;
  T* object_ = nullptr;
};

}  // namespace incorpora::db
