#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace incorpora::db {

class Connection;

// The statements of an SQL script, without their terminators and without comments. ";" ends a
// statement until a "SET TERM <new> <old>" changes the terminator (as in procedure bodies);
// terminators inside quoted text and comments do not count.
std::vector<std::string> splitScript(std::string_view script);

// Runs every statement of the script in order, each committed before the next, so that later
// statements see the tables and procedures that earlier ones created. A failure names the
// statement that failed.
void runScript(Connection& conn, std::string_view script);

}  // namespace incorpora::db
