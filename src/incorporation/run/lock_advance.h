#pragma once

#include <cstdint>

#include "platform/text/date.h"

namespace incorpora::app {
class TDM;
}

namespace incorpora::incorporation {

// After a complete run: the entity's TRAVA and TRAVADIARIO move up to the month's last day.
// A journal lock later than that day holds both where they are; no lock ever moves backwards.
// The installation-wide locks of CADCLI are cleared. True when a journal lock was moved, which
// the person is told of.
bool AdvanceEntityLocks(app::TDM& dm, std::int64_t empresa, const text::Date& monthEnd);

}  // namespace incorpora::incorporation
