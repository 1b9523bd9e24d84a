#pragma once

#include <cstdint>
#include <string>

#include "platform/text/currency.h"

namespace incorpora::incorporation {

struct BookingContext;

// The commitment part of GERAANULACAO_RP: when the carried-over commitment PKEMP with its
// earlier annulments exceeds VADEM before DATA ("DD/MM/YYYY"), an annulment commitment for the
// difference is written on DATA (rewritten on a re-run, set to 0 when nothing is left to
// annul), and later annulments are zeroed. One transaction, the entity's lock lifted meanwhile.
void reduceCarriedOverCommitment(BookingContext& ctx, std::int64_t FICHA, std::int64_t PKEMP,
                                 text::Currency VADEM, const std::string& DATA, std::int64_t CODIF);

// The same, inside the caller's booking.
void reduceWithinBooking(BookingContext& ctx, std::int64_t FICHA, std::int64_t PKEMP,
                         text::Currency VADEM, const std::string& DATA, std::int64_t CODIF);

}  // namespace incorpora::incorporation
