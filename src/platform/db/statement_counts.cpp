/*
 * Keeps process-wide tallies of executions and written rows for each exact SQL text, in one map
 * guarded by a mutex, plus a separate atomic count of commits that needs no lock. Texts that
 * differ only in spacing or literals are counted apart.
 */
#include "platform/db/statement_counts.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace incorpora::db::statement_counts {
namespace {

struct Counts {
  std::mutex mutex;
  std::unordered_map<std::string, Tally> bySql;
};

// The function-local static is built on first use, so calls made during other static initialisers
// find it ready.
Counts& counts() {
  static Counts instance;
  return instance;
}

std::atomic<std::uint64_t> committed{0};

}  // namespace

void add(const std::string& sql) {
  Counts& c = counts();
  std::lock_guard lock(c.mutex);
  ++c.bySql[sql].executions;
}

void addRows(const std::string& sql, std::int64_t rows) {
  // A zero or negative count adds nothing and creates no entry.
  if (rows <= 0) return;
  Counts& c = counts();
  std::lock_guard lock(c.mutex);
  c.bySql[sql].rows += static_cast<std::uint64_t>(rows);
}

// Every text contains the empty string at position 0, so this sums the executions of all texts.
std::uint64_t total() { return containing(""); }

void addCommit() { ++committed; }

std::uint64_t commits() { return committed; }

std::uint64_t containing(std::string_view word) {
  Counts& c = counts();
  std::lock_guard lock(c.mutex);
  std::uint64_t n = 0;
  for (const auto& [sql, tally] : c.bySql)
    if (sql.find(word) != std::string::npos) n += tally.executions;
  return n;
}

std::map<std::string, Tally> snapshot() {
  Counts& c = counts();
  std::lock_guard lock(c.mutex);
  return {c.bySql.begin(), c.bySql.end()};
}

}  // namespace incorpora::db::statement_counts
