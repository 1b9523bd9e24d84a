#pragma once

#include <cstdint>
#include <string>

#include "platform/db/connection.h"
#include "platform/text/date.h"

namespace incorpora {

// The situation at a date of the commitments on one company's allocations, row for row what
// CALCULA_SITUACAO gives for them (FICHA, PKEMP, VADEM, VALIQ, VAPAG), without walking every
// commitment of the database: a derived table to put where the procedure would stand, followed
// by its alias. Its parameters go at its place in the statement's list: EntitySituationParams.
std::string EntitySituation();
db::Params EntitySituationParams(const text::Date& date, std::int64_t empresa);

}  // namespace incorpora
