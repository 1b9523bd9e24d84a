#pragma once

#include <string>

#include "platform/db/connection.h"

namespace incorpora::testing {

// Books at the city hall, for the entity's company, what incorporating `month` of the file set
// in `folder` leaves there: per budget class one commitment with its liquidation and a paid
// installment for the month's movement (accumulated minus the previous month's), the same per
// extra-budget account, one revenue entry per code and the month's amendments, all dated at
// the month's end and marked as incorporated. The first liquidation of the month carries an
// annulment, so that zeroing it needs TU_VIEWLIQ off.
void BookMonth(db::Connection& db, const std::string& folder, int month, int empresa = 2);

}  // namespace incorpora::testing
