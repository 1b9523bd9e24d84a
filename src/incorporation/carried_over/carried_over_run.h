#pragma once

#include <functional>
#include <string>

#include "incorporation/run/run_context.h"

namespace incorpora::incorporation {

struct BookingContext;

// Creates the entity's carried-over allocation (BALCO "321101", no BALCO_TCE) named NOME, for
// processed commitments or not; false when it could not be created.
using CarriedOverAllocationMaker = std::function<bool(const std::string& NOME, bool processed)>;

// INCORPORA_RESTOS: mirrors the entity's carried-over commitments of the month's INCORPAE rows
// in its 3211 allocations. Month 1 rebuilds them (one commitment per group on 31 December of
// the year before, then what the entity no longer carries annulled); every month restates each
// group's liquidation and payment. BAR4 follows the rows; a cancel answered Yes throws
// RunCancelled. Nothing happens for the city hall itself.
void INCORPORA_RESTOS(BookingContext& ctx, RunContext& run, ProgressBar& BAR4,
                      const CarriedOverAllocationMaker& makeAllocation);

}  // namespace incorpora::incorporation
