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
std::uint64_t total();
// Executions of the texts that contain word, e.g. a procedure's name.
std::uint64_t containing(std::string_view word);
// Every SQL text run so far with its count, to tell statements apart by kind.
std::map<std::string, std::uint64_t> snapshot();

}  // namespace statement_counts

}  // namespace incorpora::db
