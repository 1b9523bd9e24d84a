#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "platform/db/statement_counts.h"

namespace incorpora::bench {

// The rows a command's own statements wrote to one table (rows written by triggers are not
// counted: the same triggers fire for the bound's rows).
struct TableWrites {
  std::int64_t inserted = 0;
  std::int64_t updated = 0;  // by statements that write a row each, as keyed updates do
  std::int64_t deleted = 0;
  // Updates by statements that wrote several rows each time they ran (set-based updates).
  std::int64_t bulkUpdated = 0;
  std::int64_t bulkStatements = 0;
};
using Writes = std::map<std::string, TableWrites>;

// What one command of incorpora-cli did, as its own process counted it.
struct CommandFigures {
  int status = 0;
  double seconds = 0;
  long peakMb = 0;  // the process's peak resident memory
  std::uint64_t statements = 0;
  std::uint64_t situations = 0;  // CALCULA_SITUACAO runs
  // Transactions committed through a scope: the booking calls, each in its own transaction, and
  // the few other transactions of a run.
  std::uint64_t bookings = 0;
  std::uint64_t lockStatements = 0;  // reads and writes of the entity's lock dates
  std::uint64_t lockRows = 0;        // lock date writes
  Writes writes;
};

// The figures between two snapshots of the process's statement counts.
CommandFigures figuresBetween(const std::map<std::string, db::statement_counts::Tally>& before,
                              const std::map<std::string, db::statement_counts::Tally>& after);

// The count texts run most often between two snapshots, one a line after its executions: where
// a command's statements go.
void saveBusiest(const std::map<std::string, db::statement_counts::Tally>& before,
                 const std::map<std::string, db::statement_counts::Tally>& after, std::size_t count,
                 const std::filesystem::path& file);

void save(const CommandFigures& figures, const std::filesystem::path& file);
CommandFigures load(const std::filesystem::path& file);

}  // namespace incorpora::bench
