/*
 * Loads a Firebird client library by file name once per process and turns failing status vectors
 * into db::Error. load caches instances per name under a mutex, checks for the master entry point
 * and registers an engine shutdown at exit. raise formats the status text, reads SQLCODE and
 * SQLSTATE when the library exports them, and gathers each code with its arguments as UTF-8.
 */
#include "platform/db/client_library.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/db/error.h"
#include "platform/os/library.h"
#include "platform/text/cp1252.h"

namespace incorpora::db {
namespace {

// Status texts mix ASCII, file names (UTF-8) and messages in the connection's character set
// (a trigger's exception text arrives as WIN1252 bytes): text that is not UTF-8 is read as WIN1252.
std::string readableText(const char* raw) {
  std::string text(raw);
  // Text that is already valid UTF-8 is kept as it is, and anything else is converted from
  // WIN1252.
  return text::isValidUtf8(text) ? text : text::cp1252ToUtf8(text);
}

std::vector<StatusCode> statusCodes(const intptr_t* v) {
  std::vector<StatusCode> codes;
  // Walks the vector as tagged entries until isc_arg_end. Each isc_arg_gds starts a new code, and
  // later string, counted-string and number arguments attach to the last code. A counted string
  // takes three slots (tag, length, pointer) and every other entry two. Arguments before the first
  // code are dropped.
  for (std::size_t i = 0; v[i] != isc_arg_end;) {
    if (v[i] == isc_arg_gds) codes.push_back({v[i + 1], {}});
    if (!codes.empty() && v[i] == isc_arg_string)
      codes.back().args.push_back(readableText(reinterpret_cast<const char*>(v[i + 1])));
    if (!codes.empty() && v[i] == isc_arg_cstring)
      codes.back().args.push_back(readableText(
          std::string(reinterpret_cast<const char*>(v[i + 2]), static_cast<std::size_t>(v[i + 1]))
              .c_str()));
    if (!codes.empty() && v[i] == isc_arg_number)
      codes.back().args.push_back(std::to_string(v[i + 1]));
    i += v[i] == isc_arg_cstring ? 3 : 2;
  }
  return codes;
}

// The embedded engine keeps threads and files open; stop it before the process ends.
void shutdownAtExit(Firebird::IMaster* master) {
  // Only the first master ever passed in is registered. Libraries later loaded under other names
  // get no shutdown here.
  static Firebird::IMaster* registered = nullptr;
  if (registered) return;
  registered = master;
  // atexit needs a lambda without captures, so the master is reached through the static.
  std::atexit([] {
    Firebird::IProvider* provider = registered->getDispatcher();
    Firebird::CheckStatusWrapper status(registered->getStatus());
    provider->shutdown(&status, 0, fb_shutrsn_app_stopped);
    provider->release();
    status.dispose();
  });
}

}  // namespace

ClientLibrary::ClientLibrary(void* handle, Firebird::IMaster* master)
    : master_(master), provider_(master->getDispatcher()), util_(master->getUtilInterface()) {
  // Both symbols are optional. When one is missing its pointer stays null, and raise then reports
  // sqlcode 0 or an empty sqlstate.
  sqlcode_ = reinterpret_cast<int (*)(const ISC_STATUS*)>(os::librarySymbol(handle, "isc_sqlcode"));
  sqlstate_ = reinterpret_cast<void (*)(char*, const ISC_STATUS*)>(
      os::librarySymbol(handle, "fb_sqlstate"));
}

std::shared_ptr<ClientLibrary> ClientLibrary::load(const std::string& fileName) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<ClientLibrary>> loaded;
  std::lock_guard lock(mutex);
  // A repeated name returns the same instance, and different names load separately.
  if (auto it = loaded.find(fileName); it != loaded.end()) return it->second;

  std::string why;
  void* handle = os::loadLibrary(fileName, why);
  if (!handle) {
    throw Error("Biblioteca cliente do Firebird não pôde ser carregada: " + fileName +
                (why.empty() ? std::string() : " (" + why + ")"));
  }
  using GetMaster = Firebird::IMaster* (*)();
  auto getMaster =
      reinterpret_cast<GetMaster>(os::librarySymbol(handle, "fb_get_master_interface"));
  // The handle is released before throwing, so a library that is not a Firebird 3 or newer client
  // does not stay loaded.
  if (!getMaster) {
    os::unloadLibrary(handle);
    throw Error("A biblioteca " + fileName + " não é um cliente do Firebird 3 ou mais novo");
  }
  // The constructor is private, so make_shared cannot reach it.
  auto lib = std::shared_ptr<ClientLibrary>(new ClientLibrary(handle, getMaster()));
  shutdownAtExit(lib->master_);
  loaded.emplace(fileName, lib);
  return lib;
}

void ClientLibrary::raise(const Firebird::IStatus* status) const {
  char text[4096];
  // The whole message is formatted into a fixed 4096-byte buffer whose size is passed along.
  util_->formatStatus(text, sizeof text, const_cast<Firebird::IStatus*>(status));
  const intptr_t* errors = status->getErrors();
  int sqlcode = sqlcode_ ? sqlcode_(errors) : 0;
  // An SQLSTATE has five characters, plus the terminator.
  char sqlstate[6] = "";
  if (sqlstate_) sqlstate_(sqlstate, errors);
  throw Error(readableText(text), statusCodes(errors), sqlcode, sqlstate);
}

}  // namespace incorpora::db
