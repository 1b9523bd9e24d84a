#pragma once

#include "generator/entity_filter.h"
#include "platform/db/connection.h"

namespace incorpora::generator {

// Fills INCORPAD with every allocation change of the year that belongs to a decree, and marks
// the rows whose classification (unit, programme, category) several allocations share.
void FillAmendments(db::Connection& db, const EntityFilter& filter);

}  // namespace incorpora::generator
