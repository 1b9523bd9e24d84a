#pragma once

#include "platform/dataset/dataset.h"
#include "platform/db/connection.h"

namespace incorpora::dataset {

// Posts a pending edit, starts a transaction unless one is active, applies the change log
// allowing no error and commits, or rolls back when a row failed. Returns the failed rows.
int applyAndCommit(db::Connection& connection, Dataset& dataset);

}  // namespace incorpora::dataset
