/*
 * Builds the tiny scenario with a chosen breakage, and an entity database whose books are written
 * from that scenario's entity after the yearly objects are created.
 */
#include "support/entity_database.h"

#include "scenario/build.h"
#include "scenario/schema.h"
#include "support/test_database.h"

namespace incorpora::testing {

scenario::Scenario tinyScenario(scenario::Breakage breakage) {
  scenario::ScenarioOptions options;
  options.breakage = breakage;
  return scenario::describeScenario(options);
}

std::unique_ptr<db::Connection> freshEntityDatabase(scenario::Breakage breakage) {
  // The breakage's number is part of the name, so each variant gets its own distinct database
  // name.
  return freshDatabase("entity-" + std::to_string(static_cast<int>(breakage)),
                       [breakage](db::Connection& conn) {
                         scenario::Scenario s = tinyScenario(breakage);
                         scenario::createYearlyObjects(conn);
                         scenario::writeBooks(s, s.entity, conn);
                       });
}

}  // namespace incorpora::testing
