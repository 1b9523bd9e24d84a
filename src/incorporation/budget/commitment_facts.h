#pragma once

#include <cstdint>
#include <string>

#include "incorporation/budget/booking_messages.h"

namespace incorpora::incorporation {

struct BookingContext;

// The commitment PKEMP as the failure boxes name it: its NEMPG and current VADEM, read now
// (0 and 0.00 when there is no such row, as for PKEMP 0).
CommitmentFacts commitmentFacts(BookingContext& ctx, const std::string& ficha, std::int64_t pkemp);

}  // namespace incorpora::incorporation
