#pragma once

#include <string>
#include <vector>

#include "command_figures.h"
#include "platform/db/connection.h"
#include "platform/text/date.h"

namespace incorpora::bench {

// What the month's rows cost when written as plainly as they can be.
struct MonthBound {
  double seconds = 0;
  long long rows = 0;
  double liftSeconds = 0;  // in the lift and restore statements themselves, when asked for
  std::vector<std::string> leftOut;  // "TABLE kind rows" this bound has no way to write
};

// The month's rows, as many per table and kind as the run wrote, dated on the month's last day
// and written by plain prepared statements spread evenly over the month's bookings, one
// transaction committed per booking. An update rewrites an existing row of its table as it is
// (the same triggers fire); the entity's lock dates are left out (the lift is measured on its
// own). With liftLock each booking also lifts and restores the entity's lock date as the run
// does, so that the difference is what the lift costs. Writes into the database given, which
// must be a copy: its books are not kept right.
MonthBound monthBound(db::Connection& conn, const Writes& writes, int bookings, text::Date day,
                      int empresa, bool liftLock);

}  // namespace incorpora::bench
