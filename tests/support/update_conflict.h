#pragma once

#include <exception>
#include <string>

#include "platform/db/connection.h"

namespace incorpora::testing {

// Firebird's update conflict as two users meet it: `change` runs in an open transaction of
// `holder`, `conflicting` waits for that row in a second attachment and fails when the
// transaction commits. Returns the second attachment's error (null if it had none).
std::exception_ptr concurrentUpdateError(db::Connection& holder, const std::string& change,
                                         const std::string& conflicting);

}  // namespace incorpora::testing
