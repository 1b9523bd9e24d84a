#pragma once

#include <filesystem>
#include <memory>

#include "platform/db/connection.h"

namespace incorpora::testing {

// The tiny scenario's file set for months 1..month, written by the generator from the entity's
// books, copied into folder (created when missing).
void copyGeneratedFileSet(int month, const std::filesystem::path& folder);
// The same file set in place, written once per process; the path ends with a separator.
std::string entityFileSet(int month = 1);

// The tiny scenario's city hall: its books and the module's own objects, no settings rows.
std::unique_ptr<db::Connection> freshCityHallDatabase();
// The same as the module finds it before its first opening: no CONFIG, no DESPES.INCORPORADO.
std::unique_ptr<db::Connection> freshUntouchedCityHallDatabase();

// The city hall's settings row for the scenario's entity: unit codlo, company 2, its supplier
// and current account.
void configureEntity(db::Connection& cityHall, const std::string& codlo);

}  // namespace incorpora::testing
