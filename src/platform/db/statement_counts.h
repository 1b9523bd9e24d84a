#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace incorpora::db {

// How often each SQL text was executed or opened, over every connection of the process, so that
// a benchmark can count the statements of a whole command (second attachments included).
namespace statement_counts {

void add(const std::string& sql);
// The rows an execution of the text inserted, updated or deleted, as the engine reports them
// (rows written by triggers not included).
void addRows(const std::string& sql, std::int64_t rows);
std::uint64_t total();
// Transactions committed through a transaction scope (statements that commit on their own are
// not counted).
void addCommit();
std::uint64_t commits();
// Executions of the texts that contain word, e.g. a procedure's name.
std::uint64_t containing(std::string_view word);
struct Tally {
  std::uint64_t executions = 0;
  std::uint64_t rows = 0;
};
// Every text run so far, with its executions and the rows it wrote.
std::map<std::string, Tally> snapshot();

}  // namespace statement_counts

}  // namespace incorpora::db
