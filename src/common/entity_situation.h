#pragma once

#include <cstdint>
#include <string>

#include "platform/db/connection.h"
#include "platform/text/date.h"

namespace incorpora {

// The situation at a date of the commitments on one company's allocations, row for row what
// CALCULA_SITUACAO gives for them (FICHA, PKEMP, VADEM, VALIQ, VAPAG; with the allocation's
// CODLO and CFPRO and the commitment's CATEC beside them), without walking every
// commitment of the database: a derived table to put where the procedure would stand, followed
// by its alias. Its parameters go at its place in the statement's list: EntitySituationParams.
// `allocations`, a condition on the allocation (alias F), keeps the reckoning to the ones a
// read wants: the sums are worked out only for their commitments.
std::string EntitySituation(const std::string& allocations = {});
db::Params EntitySituationParams(const text::Date& date, std::int64_t empresa);

}  // namespace incorpora
