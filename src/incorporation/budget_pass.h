#pragma once

#include "incorporation/booking_context.h"
#include "incorporation/run_context.h"
#include "platform/dataset/dataset.h"

namespace incorpora::incorporation {

// One budget row of the month: the commitment of its matched allocation with the accumulated
// amounts, and the month's revenue of its revenue allocation.
void bookBudgetRow(BookingContext& ctx, const RunContext& run, const dataset::Dataset& row);

}  // namespace incorpora::incorporation
