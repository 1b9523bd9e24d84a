#pragma once

#include <string>

#include "platform/db/connection.h"

namespace incorpora {

// Whether the database's catalogue holds a table, or a column of a table (names in capitals).
bool TableExists(db::Connection& db, const std::string& table);
bool ColumnExists(db::Connection& db, const std::string& table, const std::string& column);

}  // namespace incorpora
