#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>

namespace incorpora::testing {

// A Firebird server of the test process's own: the Debian package's server binary started from
// a private folder (its own configuration, security database and lock files) and listening on
// 127.0.0.1 only, at a free port. It knows two users: SYSDBA (password kSysdbaPassword) and
// the program's KTOVELU8 with the program's default password. It ends when the object goes, and
// by itself when the test process ends in any way (the kernel ends it with its parent).
//
//   std::string why;
//   auto server = FirebirdServer::start(why);
//   if (!server && ServerRequired()) FAIL() << why;
//   if (!server) GTEST_SKIP() << why;
//   db::ConnectParams p; p.database = server->address(file);  // "127.0.0.1/PORT:/abs/file"
class FirebirdServer {
 public:
  static constexpr const char* kSysdbaPassword = "masterkey";

  // The running server, or nothing with the reason in whyNot (binary or package files missing,
  // the server did not come up).
  static std::unique_ptr<FirebirdServer> start(std::string& whyNot);
  ~FirebirdServer();
  FirebirdServer(const FirebirdServer&) = delete;
  FirebirdServer& operator=(const FirebirdServer&) = delete;

  // Kills the server (SIGKILL), as a crash or a pulled cable would end it for its clients.
  void stop();
  // Starts it again on the same port and files; false with the reason in whyNot.
  bool restart(std::string& whyNot);

  int port() const { return port_; }
  // "127.0.0.1/PORT": what goes before ":path" in a connection string or a settings file.
  std::string host() const;
  // The connection string of a database file the server can open.
  std::string address(const std::filesystem::path& file) const;

 private:
  FirebirdServer(std::filesystem::path root, int port) : root_(std::move(root)), port_(port) {}
  bool launch(std::string& whyNot);
  bool answers() const;

  std::filesystem::path root_;
  int port_;
  pid_t pid_ = -1;
};

// Whether a test that needs the server must fail without one instead of being skipped: set
// INCORPORA_REQUIRE_SERVER=1 where the server is part of what is checked (CI).
bool ServerRequired();

}  // namespace incorpora::testing
