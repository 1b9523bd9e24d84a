#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "scenario/scenario.h"

namespace incorpora::db {
class Connection;
}

namespace incorpora::scenario {

// The user the program connects with; the scenario's databases are created by it.
inline constexpr const char* kDatabaseUser = "KTOVELU8";

// Writes one database's rows (the suite's objects must exist) and moves its generators past
// the keys written. Returns the number of rows written.
std::int64_t writeBooks(const Scenario& scenario, const Books& books, db::Connection& conn);

struct ScenarioFiles {
  std::filesystem::path entity;    // the entity's yearly database
  std::filesystem::path cityHall;  // the city hall's yearly database
  std::filesystem::path chart;     // the chart-of-accounts database
};

// Creates the three databases anew (files already there are replaced) and fills them.
// Returns the number of rows written.
std::int64_t buildScenario(const Scenario& scenario, const ScenarioFiles& files,
                           const std::string& clientLibrary);

// One yearly database (an entity's or the city hall's), created anew and filled.
std::int64_t buildYearlyDatabase(const Scenario& scenario, const Books& books,
                                 const std::filesystem::path& yearly,
                                 const std::string& clientLibrary);

// The city hall's database and the chart of accounts alone, created anew and filled.
std::int64_t buildCityHall(const Scenario& scenario, const std::filesystem::path& cityHall,
                           const std::filesystem::path& chart, const std::string& clientLibrary);

}  // namespace incorpora::scenario
