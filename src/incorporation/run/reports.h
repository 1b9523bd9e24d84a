#pragma once

#include <filesystem>

#include "platform/dataset/dataset.h"
#include "platform/db/connection.h"
#include "platform/report/document.h"

namespace incorpora::incorporation {

// Why a run cannot go ahead: the client's heading and every line of the problems file.
report::Document relatorio(db::Connection& db, const std::filesystem::path& problemsFile);

// The entity's amendments of the month that the city hall types by hand, one row per row of
// cdsAltdo in its order.
report::Document ppaltdo(db::Connection& db, dataset::Dataset& cdsAltdo, int month);

}  // namespace incorpora::incorporation
