#pragma once

#include <cstdint>
#include <string>

#include "incorporation/writing/booking_context.h"
#include "platform/text/currency.h"
#include "platform/text/date.h"

namespace incorpora::incorporation {

// One amendment line of the entity, matched to a city-hall allocation and decree.
struct Amendment {
  std::int64_t NLANC = 0;  // the entity's line number
  std::int64_t FICHA = 0;  // the city hall's allocation
  text::Date DTLAN;
  text::Currency VALOR;
  int IE = 0;                // kind
  std::int64_t DECRETO = 0;  // the city hall's decree
  std::string DECRETONUM;    // the entity's decree number, for the boxes
};

// GERAALTDO: writes the amendment into DESALD in one booking, rewriting the row an earlier run
// wrote for the same line. Supplements (kinds 1, 8, 9) under a decree whose amendments typed at
// the city hall are of another kind go to its companion decree, DECRETO + 10000. Returns
// whether the row was written; a refusal is shown and the run goes on.
bool GERAALTDO(BookingContext& ctx, const Amendment& amendment);

}  // namespace incorpora::incorporation
