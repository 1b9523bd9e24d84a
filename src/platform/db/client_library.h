#pragma once

#include <memory>
#include <string>

#include <firebird/Interface.h>

namespace incorpora::db {

// The Firebird client library, loaded at run time by file name and kept for the process.
class ClientLibrary {
 public:
  // Loads the library once per name; throws Error naming it when it cannot be loaded.
  static std::shared_ptr<ClientLibrary> load(const std::string& fileName);

  Firebird::IMaster* master() const { return master_; }
  Firebird::IProvider* provider() const { return provider_; }
  Firebird::IUtil* util() const { return util_; }

  // Throws Error with the status vector's whole text and codes.
  [[noreturn]] void raise(const Firebird::IStatus* status) const;

 private:
  ClientLibrary(void* handle, Firebird::IMaster* master);

  Firebird::IMaster* master_;
  Firebird::IProvider* provider_;
  Firebird::IUtil* util_;
  int (*sqlcode_)(const ISC_STATUS*) = nullptr;
  void (*sqlstate_)(char*, const ISC_STATUS*) = nullptr;
};

// Status wrapper for calls into the client library: a failing call throws db::Error.
class Status : public Firebird::BaseStatusWrapper<Status> {
 public:
  explicit Status(const ClientLibrary& lib)
      : BaseStatusWrapper(lib.master()->getStatus()), lib_(&lib) {}
  ~Status() { dispose(); }
  Status(const Status&) = delete;
  Status& operator=(const Status&) = delete;

  static void checkException(Status* s) {
    if (s->dirty && (s->getState() & Firebird::IStatus::STATE_ERRORS)) s->lib_->raise(s->status);
  }

 private:
  const ClientLibrary* lib_;
};

}  // namespace incorpora::db
