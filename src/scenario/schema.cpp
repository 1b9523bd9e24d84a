/*
 * Each function runs one compiled-in SQL script on the given connection through db::runScript;
 * none of them keeps state.
 */
#include "scenario/schema.h"

#include "platform/db/script.h"
#include "scenario/schema_scripts.h"

namespace incorpora::scenario {

void createYearlyObjects(db::Connection& conn) { db::runScript(conn, yearlyScript()); }

void addModuleObjects(db::Connection& conn) { db::runScript(conn, module_objectsScript()); }

void createChartObjects(db::Connection& conn) { db::runScript(conn, chartScript()); }

}  // namespace incorpora::scenario
