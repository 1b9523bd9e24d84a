#pragma once

#include "incorporation/run/entity_code.h"

namespace incorpora::app {
class TDM;
}

namespace incorpora::incorporation {

// Whether the entity is the city hall itself (CADCLI.EMPRESA): it is never incorporated into
// itself.
bool isCityHall(app::TDM& dm, const EntityCode& entity);

// Month 1's fresh start: every carried-over record of the entity (commitments on its 3211
// allocations, with their installments, liquidations, order links and notes) is zeroed, negative
// rows before positive ones, then deleted, and their orders reopened; the orders (and their bank
// movements) that paid nothing else are deleted too. One transaction, the entity's lock lifted
// meanwhile. Does nothing for the city hall itself.
void clearCarriedOver(app::TDM& dm, const EntityCode& entity);

}  // namespace incorpora::incorporation
