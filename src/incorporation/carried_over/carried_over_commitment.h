#pragma once

#include <string>

#include "incorporation/carried_over/carried_over_lookup.h"
#include "platform/text/currency.h"

namespace incorpora::incorporation {

struct BookingContext;

// The default groups of a new carried-over commitment.
struct CarriedOverGroups {
  std::string FONGRUPO, VINGRUPO, VINCODIGO;
};

// Creates or rewrites the carried-over commitment of a group in the allocation FICHA, dated DATA
// ("DD/MM/YYYY"), for EMPENHADO, with its first liquidation of LIQUIDADO when positive. One
// transaction, the entity's lock lifted meanwhile.
void GERAEMPENHO_RP(BookingContext& ctx, std::int64_t FICHA, const CarriedOverGroup& group,
                    text::Currency EMPENHADO, text::Currency LIQUIDADO, const std::string& DATA,
                    std::int64_t CODIF, const CarriedOverGroups& groups);

}  // namespace incorpora::incorporation
