#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "scenario/scenario.h"

namespace incorpora::scenario {

// One installation folder as the program reads it without a database server: VELU.INI names
// the folder itself as the one holding ARQ{year}/VELU{year}.FDB, and the chart of accounts is
// then looked for in the folder's TABDEF.
struct Installation {
  std::filesystem::path folder;
  std::filesystem::path settings;
  std::filesystem::path yearlyDatabase;
  std::filesystem::path chart;
};

struct DemoInstallation {
  Installation entity{};                        // DIR/entidade
  Installation cityHall{};                      // DIR/prefeitura
  std::vector<Installation> furtherEntities{};  // DIR/entidade-CODE, CODE the company's
  std::int64_t rows = 0;
};

// Builds the scenario into DIR/entidade, DIR/entidade-CODE for each further entity and
// DIR/prefeitura, replacing what a previous demo left
// there. clientLibrary is used to create the databases and written as the DLL setting.
DemoInstallation createDemoInstallation(const std::filesystem::path& dir, const Scenario& scenario,
                                        const std::string& clientLibrary);

// The city hall alone, into DIR/prefeitura, e.g. beside another city hall for the same entity.
Installation createCityHallInstallation(const std::filesystem::path& dir, const Scenario& scenario,
                                        const std::string& clientLibrary);

}  // namespace incorpora::scenario
