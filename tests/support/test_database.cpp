/*
 * Provides the tests' embedded Firebird databases: a scratch folder for this process, removed at
 * exit, connection parameters for a file, and fresh databases. Each fresh database is a copy of a
 * template, and a template is built once per name. DatabaseTest gives every test a copy of the
 * empty template and deletes the file after closing it.
 */
#include "support/test_database.h"

#include <unistd.h>

#include <cstdlib>
#include <map>

namespace incorpora::testing {
namespace fs = std::filesystem;

std::string clientLibrary() {
  const char* name = std::getenv("INCORPORA_FBCLIENT");
  // An empty INCORPORA_FBCLIENT also falls back to the default.
  return name && *name ? name : "libfbclient.so.2";
}

fs::path scratchDir() {
  // Never destroyed: the clean-up at exit runs after static destructors.
  static const fs::path* dir = [] {
    // Named by the process id, so test processes running side by side each get a folder of their
    // own.
    auto* d =
        new fs::path(fs::temp_directory_path() / ("incorpora-test-" + std::to_string(getpid())));
    fs::create_directories(*d);
    // Registered once, inside the one-time initializer; the handler calls scratchDir(), which
    // returns the same path.
    std::atexit([] {
      std::error_code ignored;
      // The error_code overload keeps a failed removal from throwing during exit.
      fs::remove_all(scratchDir(), ignored);
    });
    return d;
  }();
  return *dir;
}

db::ConnectParams embedded(const fs::path& file) {
  db::ConnectParams p;
  p.database = file.string();
  p.user = "KTOVELU8";
  return p;
}

std::unique_ptr<db::Connection> freshDatabase(const std::string& templateName,
                                              const std::function<void(db::Connection&)>& build) {
  // Templates live for the whole process; copies keeps the names of copies unique across all
  // templates, e.g. empty-1.fdb, then orders-2.fdb.
  static std::map<std::string, fs::path> templates;
  static int copies = 0;
  auto it = templates.find(templateName);
  if (it == templates.end()) {
    fs::path file = scratchDir() / ("template-" + templateName + ".fdb");
    auto conn = db::Connection::create(clientLibrary(), embedded(file));
    build(*conn);
    // The build connection is closed before the file is recorded and copied.
    conn.reset();
    it = templates.emplace(templateName, file).first;
  }
  fs::path copy = scratchDir() / (templateName + "-" + std::to_string(++copies) + ".fdb");
  // copy_file fails if the target exists; the counter keeps each target name new.
  fs::copy_file(it->second, copy);
  return std::make_unique<db::Connection>(clientLibrary(), embedded(copy));
}

void DatabaseTest::SetUp() {
  db_ = freshDatabase("empty", [](db::Connection&) {});
}

void DatabaseTest::TearDown() {
  // The path is read while db_ still holds the connection, and the file is removed only after it
  // is closed.
  fs::path file = db_->database();
  db_.reset();
  fs::remove(file);
}

}  // namespace incorpora::testing
