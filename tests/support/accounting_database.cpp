/*
 * Each function returns a new connection from freshDatabase under its own name, built by the
 * objects that variant needs; the module variant runs the yearly objects first and then adds the
 * module's objects to them.
 */
#include "support/accounting_database.h"

#include "scenario/schema.h"
#include "support/test_database.h"

namespace incorpora::testing {

std::unique_ptr<db::Connection> freshAccountingDatabase() {
  return freshDatabase("accounting", scenario::createYearlyObjects);
}

std::unique_ptr<db::Connection> freshAccountingDatabaseWithModuleObjects() {
  return freshDatabase("accounting-module", [](db::Connection& conn) {
    scenario::createYearlyObjects(conn);
    scenario::addModuleObjects(conn);
  });
}

std::unique_ptr<db::Connection> freshChartDatabase() {
  return freshDatabase("chart", scenario::createChartObjects);
}

}  // namespace incorpora::testing
