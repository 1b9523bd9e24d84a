#pragma once

#include <cstdint>
#include <string>

#include "platform/text/currency.h"

namespace incorpora::incorporation {

struct BookingContext;

// Keeps one incorporation commitment of the allocation FICHA for the month ending on DATA
// ("DD/MM/YYYY") with its liquidation, installment, payment order, order link and bank movement,
// carrying the accumulated amounts; a second call for the same month rewrites the same rows.
// TPEM "OR" (budget, one commitment per CATEC) or "EX" (extra-budget: everything equals PAGO).
// One transaction with the entity's lock lifted inside it; shows its own messages, and a
// database exception undoes the whole call before it propagates.
void GERAEMPENHOBAIXA(BookingContext& ctx, const std::string& TPEM, const std::string& FICHA,
                      const std::string& CONTA, text::Currency EMPENHADO, text::Currency LIQUIDADO,
                      text::Currency PAGO, const std::string& DATA, std::int64_t CODIF,
                      std::int64_t CONTAD, const std::string& CATEC);

}  // namespace incorpora::incorporation
