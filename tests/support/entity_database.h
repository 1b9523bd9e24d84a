#pragma once

#include <memory>

#include "platform/db/connection.h"
#include "scenario/scenario.h"

namespace incorpora::testing {

// The tiny scenario's entity database (a city council with a year of execution), fresh for each
// call; the broken variants break one rule of the generator's checks.
std::unique_ptr<db::Connection> freshEntityDatabase(
    scenario::Breakage breakage = scenario::Breakage::None);

scenario::Scenario tinyScenario(scenario::Breakage breakage = scenario::Breakage::None);

}  // namespace incorpora::testing
