#pragma once

#include <string>

#include "generator/entity_filter.h"
#include "platform/db/connection.h"

namespace incorpora::generator {

// Writes the file set of months 1..month from the filled staging tables, in the set's order:
// DECRETO, PLANO, the journal of each month, INCORPA, INCORPAD, INCORPAE, INCORPVER. Each name
// is appended to `folder` exactly as typed (a folder without its trailing separator gets the
// names glued on); "\" and "/" both separate. The files are written under temporary names
// (name + ".parcial") and moved into place together once all are written: a failure leaves the
// set that was there before as it was, and a run removes the temporaries a killed one left.
// Before the move the written files are read back and checked as the city hall checks them
// (GeneratedSetRefused when they would be refused), and the control file naming them is written
// beside them, under a temporary name too.
void ExportFileSet(db::Connection& db, const EntityFilter& filter, int year, int month,
                   const std::string& folder, const std::string& version);

}  // namespace incorpora::generator
