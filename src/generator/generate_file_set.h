#pragma once

#include <string>

#include "generator/entity_filter.h"
#include "platform/db/connection.h"

namespace incorpora::generator {

// The generator's work without its form and checks: fills the staging tables for months
// 1..month of the year, writes the file set into folder (see ExportFileSet) and drops the
// staging tables again.
void GenerateFileSet(db::Connection& db, const EntityFilter& filter, int year, int month,
                     const std::string& folder, const std::string& version);

}  // namespace incorpora::generator
