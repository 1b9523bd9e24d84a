#include "platform/db/statement_counts.h"

#include <mutex>
#include <unordered_map>

namespace incorpora::db::statement_counts {
namespace {

struct Counts {
  std::mutex mutex;
  std::unordered_map<std::string, std::uint64_t> bySql;
};

Counts& counts() {
  static Counts instance;
  return instance;
}

}  // namespace

void add(const std::string& sql) {
  Counts& c = counts();
  std::lock_guard lock(c.mutex);
  ++c.bySql[sql];
}

std::uint64_t total() { return containing(""); }

std::uint64_t containing(std::string_view word) {
  Counts& c = counts();
  std::lock_guard lock(c.mutex);
  std::uint64_t n = 0;
  for (const auto& [sql, times] : c.bySql)
    if (sql.find(word) != std::string::npos) n += times;
  return n;
}

std::map<std::string, std::uint64_t> snapshot() {
  Counts& c = counts();
  std::lock_guard lock(c.mutex);
  return {c.bySql.begin(), c.bySql.end()};
}

}  // namespace incorpora::db::statement_counts
