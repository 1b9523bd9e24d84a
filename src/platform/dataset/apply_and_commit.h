#pragma once

#include "platform/dataset/dataset.h"

namespace incorpora::dataset {

// Posts a pending edit and applies the change log allowing no error, in a transaction scope of
// its own: committed when no transaction was open, a savepoint of the caller's transaction
// otherwise (which the caller commits). A failed row writes nothing and leaves the log as it was.
// Returns the failed rows.
int applyAndCommit(Dataset& dataset);

}  // namespace incorpora::dataset
