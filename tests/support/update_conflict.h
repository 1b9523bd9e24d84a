#pragma once

#include <exception>
#include <functional>
#include <string>

#include "platform/db/connection.h"

namespace incorpora::testing {

// Firebird's update conflict as two users meet it: `change` runs in an open transaction of
// `holder`, `conflicting` waits for that row in a second attachment and fails when the
// transaction commits. Returns the second attachment's error (null if it had none).
std::exception_ptr concurrentUpdateError(db::Connection& holder, const std::string& change,
                                         const std::string& conflicting);

// A query of the monitoring tables, with an attachment's id as its parameter, that finds a row
// while the attachment runs a statement.
inline constexpr const char* kRunningStatement =
    "SELECT 1 FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = ? AND MON$STATE = 1";
// The same for a read-write transaction: DDL waits for a concurrent change of the catalogue at
// its commit, when no statement runs.
inline constexpr const char* kWritingTransaction =
    "SELECT 1 FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = ? AND MON$READ_ONLY = 0";

// Two runs meeting on a row: `holding` runs in an open transaction of `holder`; `waiting` runs on
// a second attachment, and the transaction commits once the query `waitsFor` (see
// kRunningStatement) finds that attachment waiting, or once `waiting` has ended without waiting.
// Returns the error of `waiting` (null if none).
std::exception_ptr concurrentError(db::Connection& holder,
                                   const std::function<void(db::Connection&)>& holding,
                                   const std::function<void(db::Connection&)>& waiting,
                                   const std::string& waitsFor = kRunningStatement);

}  // namespace incorpora::testing
