#pragma once

#include <cstdint>
#include <string>

#include "platform/text/currency.h"

namespace incorpora::incorporation {

struct BookingContext;

// Annuls the open balances of the commitment PKEMP of the allocation FICHA on DATA
// ("DD/MM/YYYY", the month's last day): paid (a negative installment with its paid order),
// liquidated (a negative liquidation) and committed (an "AN" commitment, one per commitment and
// month). Annulments of that commitment dated after DATA lose their amount. One transaction
// with the entity's lock lifted inside it; shows its own messages, and a database exception
// undoes the whole call before it propagates.
void GERAANULACAO(BookingContext& ctx, const std::string& FICHA, const std::string& CONTA,
                  std::int64_t PKEMP, text::Currency VADEM, text::Currency VALIQ,
                  text::Currency VAPAG, const std::string& DATA, std::int64_t CODIF,
                  std::int64_t CONTAD);

}  // namespace incorpora::incorporation
