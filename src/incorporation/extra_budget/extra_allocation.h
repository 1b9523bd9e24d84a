#pragma once

#include <string>

#include "incorporation/run/entity_code.h"

namespace incorpora::incorporation {

struct BookingContext;

// An entity's extra-budget item at the city hall: its company, ledger account, audit-court
// account (may be empty), description, and for 3211 accounts the carried-over kind RPROC
// ("S" processed, "N" not processed, empty for none).
struct ExtraItem {
  EntityCode EMPRESA;
  std::string BALCO, BALCO_TCE, NOME, RPROC;
};

// Creates in one transaction what the item's allocation needs and is missing: the chart group
// and the entity's account, the extra-budget register, the power/organ/unit 99, the expenditure
// allocation and, outside 3211, a revenue code and allocation. An existing allocation of
// (EMPRESA, BALCO) (and RPROC for 3211) and its register are kept, not created again. A failure
// undoes everything, is shown, and gives false: the caller skips its row.
bool CRIA_FICHA_EXTRA(BookingContext& ctx, const ExtraItem& item);

}  // namespace incorpora::incorporation
