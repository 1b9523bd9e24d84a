#pragma once

#include "incorporation/run/run_context.h"
#include "incorporation/writing/booking_context.h"

namespace incorpora::incorporation {

// The entity's decrees dated up to the month's end, found or created in CADDECRETO, and their
// amendment lines, largest first, each written on the city-hall allocation it matches
// (GERAALTDO). Kinds 2 to 5 are not written. A missing allocation asks whether to go on; No ends
// the run (RunCancelled), keeping what was written. Drives BAR3.
void incorporateDecrees(BookingContext& ctx, RunContext& run, ProgressBar& BAR3);

}  // namespace incorpora::incorporation
