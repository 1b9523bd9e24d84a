#pragma once

#include "incorporation/run/run_context.h"
#include "incorporation/writing/booking_context.h"

namespace incorpora::incorporation {

class EarlierCommitments;

// The month's extra-budget rows: each expenditure row pays on the entity's allocation of its
// ledger account what the file paid beyond the situation before the month (nothing before in
// January, when `situation` is null), and each revenue row books the month's revenue on its
// revenue allocation; missing allocations are created, names and audit-court accounts aligned
// with the file. BAR2 follows the rows.
void incorporateExtraBudgetRows(BookingContext& ctx, const RunContext& run,
                                const EarlierCommitments* situation, ProgressBar& BAR2);

}  // namespace incorpora::incorporation
