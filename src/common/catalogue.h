#pragma once

#include <string>

#include "platform/db/connection.h"

namespace incorpora {

// Whether the database's catalogue holds a table, or a column of a table (names in capitals).
bool TableExists(db::Connection& db, const std::string& table);
bool ColumnExists(db::Connection& db, const std::string& table, const std::string& column);

// Adds a column the table lacks ("NAME TYPE" in definition). Runs of two entities may both find
// it missing: the one whose ALTER fails finds it made by the other and goes on.
void AddMissingColumn(db::Connection& db, const std::string& table, const std::string& definition);

}  // namespace incorpora
