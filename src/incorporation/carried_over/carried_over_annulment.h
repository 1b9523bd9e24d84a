#pragma once

#include <cstdint>
#include <string>

#include "platform/text/currency.h"

namespace incorpora::incorporation {

struct BookingContext;

// Restates the carried-over commitment PKEMP on DATA ("DD/MM/YYYY", the month's last day) before
// the month's movements are recorded again: the latest earlier payment is reversed when VAPAG
// is positive (with its paid negative order on CONTA), the latest earlier liquidation when
// VALIQ is positive or the city hall already liquidated more than the entity
// (excessLiquidation), and what the entity no longer carries (down to VADEM) is annulled. Rows
// of an earlier run on the same day are rewritten. One transaction, the entity's lock lifted
// meanwhile.
void GERAANULACAO_RP(BookingContext& ctx, std::int64_t FICHA, const std::string& CONTA,
                     std::int64_t PKEMP, text::Currency VADEM, text::Currency VALIQ,
                     text::Currency VAPAG, const std::string& DATA, std::int64_t CODIF,
                     std::int64_t CONTAD, bool excessLiquidation);

}  // namespace incorpora::incorporation
