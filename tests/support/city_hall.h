#pragma once

#include <filesystem>
#include <memory>

#include "platform/db/connection.h"

namespace incorpora::testing {

// The tiny scenario's city hall database, fresh for each call, as the module finds it before
// its first opening: no CONFIG, no CONFIGF.
std::unique_ptr<db::Connection> freshCityHallDatabase();

// The file set of months 1..month that our generator writes from the tiny scenario's entity,
// written once per process; the folder's path ends with a separator.
std::string entityFileSet(int month = 1);

}  // namespace incorpora::testing
