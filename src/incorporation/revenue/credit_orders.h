#pragma once

#include <functional>
#include <string>

#include "incorporation/run/entity_code.h"

namespace incorpora::app {
class TDM;
}
namespace incorpora::ui {
class Port;
}

namespace incorpora::incorporation {

struct BookingContext;

// Adds credit orders (ORDCRE) so that, for every day and account of the entity's revenue
// entries of month MESD (1-12), the orders of that day and account add up to the revenue.
// Orders are only appended. One transaction with the entity's lock lifted inside it; an order
// the database refuses is shown and the others are written. Returns the refused orders.
int ORDENS_CREDITO(BookingContext& ctx, const EntityCode& EMPRESA, const std::string& MESD);

// ORDENS_CREDITO for (EMPRESA, month 1-12) on datasets of its own: the undo's reconciliation.
// Returns the refused orders.
std::function<int(const EntityCode& empresa, int month)> CreditOrderReconciliation(app::TDM& dm,
                                                                                   ui::Port& ui);

}  // namespace incorpora::incorporation
