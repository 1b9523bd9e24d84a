#pragma once

#include <cstdint>
#include <string>

#include "platform/text/currency.h"

namespace incorpora::incorporation {

struct BookingContext;

// Keeps one revenue entry (RECEIT) of the city-hall revenue allocation FICHA for the month
// ending on DATA ("DD/MM/YYYY") holding the month's revenue VAREC; a second call for the month
// rewrites it, to 0 when the month's revenue became 0. Nothing is done for 0 when there is no
// entry. A CONTAD of 0 is written as none. One transaction with the entity's lock lifted inside
// it; a refused write is shown and leaves the entry as it was.
void GERARECEITA(BookingContext& ctx, const std::string& FICHA, const std::string& CONTA,
                 text::Currency VAREC, const std::string& DATA, std::int64_t CONTAD);

}  // namespace incorpora::incorporation
