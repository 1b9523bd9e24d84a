// Access-layer figures: point selects with the cached prepared statement against re-preparing,
// and inserts in one transaction against one transaction per statement.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/db/connection.h"
#include "platform/db/transaction.h"

namespace {

using namespace incorpora;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double perSecond(int n, const std::function<void(int)>& body) {
  auto start = Clock::now();
  for (int i = 0; i < n; ++i) body(i);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return n / seconds;
}

void report(const char* what, double rate) { std::printf("%-58s %12.0f /s\n", what, rate); }

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 20000;
  const char* lib =
      std::getenv("INCORPORA_FBCLIENT") ? std::getenv("INCORPORA_FBCLIENT") : "libfbclient.so.2";
  // The process id in the name keeps two runs on the same machine from sharing a database file.
  fs::path file = fs::temp_directory_path() / ("bench-db-" + std::to_string(getpid()) + ".fdb");
  // Two rounds, forced writes off then on; each round removes the file so Connection::create
  // starts from an empty database, and the forced flag travels in its create options.
  for (bool forced : {false, true}) {
    fs::remove(file);
    db::ConnectParams params;
    params.database = file.string();
    auto conn = db::Connection::create(lib, params, db::CreateOptions{8192, forced});
    conn->execute(
        "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30), "
        "VAL NUMERIC(14,2))");
    std::printf("forced writes %s, %d rows\n", forced ? "on" : "off", n);

    {
      // All n inserts, keys 0 to n-1, share this one transaction and are committed once after the
      // timing ends.
      db::Transaction inserts(*conn);
      report("insert, one transaction", perSecond(n, [&](int i) {
               conn->execute("INSERT INTO T VALUES (?, ?, ?)",
                             {i, "nome", text::Currency::fromInt(i)});
             }));
      inserts.commit();
    }
    // With forced writes the per-statement run is cut to a tenth, e.g. 2000 of 20000; the figure
    // is a rate, so the lines stay comparable.
    int perStatement = forced ? n / 10 : n;
    report("insert, own transaction per statement", perSecond(perStatement, [&](int i) {
             // Keys start at n so they never collide with the 0 to n-1 rows already committed.
             conn->execute("INSERT INTO T VALUES (?, ?, ?)", {n + i, "nome", text::Currency{}});
           }));

    {
      db::Transaction selects(*conn);
      report("point select by key, cached prepared statement", perSecond(n, [&](int i) {
               conn->queryOne("SELECT NOME, VAL FROM T WHERE ID = ?", {i});
             }));
      report("point select by key, prepared every time", perSecond(n, [&](int i) {
               // Dropping the cache before each query makes every call prepare the statement
               // again, which is the only difference from the line above.
               conn->dropCachedStatements();
               conn->queryOne("SELECT NOME, VAL FROM T WHERE ID = ?", {i});
             }));
      selects.commit();
    }
    // Closes the connection before the file is removed, whether by the next round or after the
    // loop.
    conn.reset();
  }
  fs::remove(file);
  return 0;
}
