#pragma once

#include <functional>

#include "platform/db/connection.h"

namespace incorpora::db {

// Runs work in a transaction of its own: committed when it ends, rolled back when it throws.
void inTransaction(Connection& conn, const std::function<void()>& work);

}  // namespace incorpora::db
