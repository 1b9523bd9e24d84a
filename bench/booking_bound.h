#pragma once

#include <cstdint>
#include <vector>

#include "platform/db/connection.h"

namespace incorpora::bench {

// The rows of one booking per allocation (commitment, liquidation, installment, order, its link
// and bank movement) written with plain inserts, one commit per booking: the least a booking can
// cost. Returns the seconds taken.
double boundRound(db::Connection& conn, const std::vector<std::int64_t>& fichas);

}  // namespace incorpora::bench
