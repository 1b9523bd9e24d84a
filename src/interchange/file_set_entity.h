#pragma once

#include "interchange/file_set_checks.h"
#include "platform/db/connection.h"

namespace incorpora::interchange {

// The set's entity at this city hall, into `expected`: the company configured for the set's
// unit (before it is configured, the company whose allocations hold the unit), and the units the
// books give to other companies only. Nothing when the city hall does not know the unit.
void ExpectEntity(db::Connection& cityHall, const FileSet& files, FileSetExpectation& expected);

}  // namespace incorpora::interchange
