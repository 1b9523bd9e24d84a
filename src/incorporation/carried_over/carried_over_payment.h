#pragma once

#include <cstdint>
#include <string>

#include "platform/text/currency.h"

namespace incorpora::incorporation {

struct BookingContext;

// Records the month's liquidation (LIQUIDADO) and payment (PAGO, with its paid order and bank
// movement on CONTA) of the carried-over commitment PKEMP, dated DATA ("DD/MM/YYYY"); rows of
// an earlier run on the same day are rewritten. One transaction, the entity's lock lifted
// meanwhile. CATEC, the group's category, is named when the installment is refused.
void BAIXAEMPENHO_RP(BookingContext& ctx, std::int64_t FICHA, const std::string& CONTA,
                     std::int64_t PKEMP, std::int64_t CODIF, text::Currency LIQUIDADO,
                     text::Currency PAGO, const std::string& DATA, std::int64_t CONTAD,
                     const std::string& CATEC);

}  // namespace incorpora::incorporation
