#pragma once

#include <string>

namespace incorpora::incorporation {

struct BookingContext;

// Adds credit orders (ORDCRE) so that, for every day and account of the entity's revenue
// entries of month MESD (1-12), the orders of that day and account add up to the revenue.
// Orders are only appended. One transaction with the entity's lock lifted inside it; an order
// the database refuses is shown and the others are written. Returns the refused orders.
int ORDENS_CREDITO(BookingContext& ctx, const std::string& EMPRESA, const std::string& MESD);

}  // namespace incorpora::incorporation
