#pragma once

namespace incorpora::db {
class Connection;
}

namespace incorpora::scenario {

// The accounting suite's objects of a yearly database, without the module's own.
void createYearlyObjects(db::Connection& conn);
// The module's settings tables, staging tables and commitment mark, on a yearly database.
void addModuleObjects(db::Connection& conn);
// The chart-of-accounts database's objects and its state table.
void createChartObjects(db::Connection& conn);

}  // namespace incorpora::scenario
