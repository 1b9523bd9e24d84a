#pragma once

#include <memory>

#include "platform/db/connection.h"

namespace incorpora::testing {

// A fresh yearly accounting database holding the suite's objects and no rows; the module's own
// objects (settings tables, staging tables, DESPES.INCORPORADO) are absent, as in a database
// the module has not touched yet.
std::unique_ptr<db::Connection> freshAccountingDatabase();

// The same with the module's own objects already created.
std::unique_ptr<db::Connection> freshAccountingDatabaseWithModuleObjects();

// A fresh chart-of-accounts database (TCE_PCASP).
std::unique_ptr<db::Connection> freshChartDatabase();

}  // namespace incorpora::testing
