#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "interchange/file_set_reader.h"

namespace incorpora::db {
class Connection;
}

namespace incorpora::incorporation {

struct BookingContext;

// What the journal step needs beyond the bookings' context.
struct JournalRun {
  std::shared_ptr<const interchange::FileSet> files;
  int year = 0;  // CADCLI.MEXER
  // BAR5: (position, maximum) as each row of the month is copied.
  std::function<void(int position, int max)> progress = [](int, int) {};
};

// Replaces the entity's journal of the month (1-12) at the city hall with the rows of
// INCORPA_DIARIO_{mm}.XML (UG the entity, INCORPA 'S') and adds the chart accounts they use
// from PLANO.XML, in one transaction with the entity's journal lock lifted inside it. Every row
// the database refuses is shown, and then the whole month is undone and false returned: the
// month's journal is replaced whole or not at all. The city hall itself is never incorporated.
// A missing or unreadable file undoes everything and propagates.
bool INCORPORA_DIARIO(BookingContext& ctx, const JournalRun& run, int month);

// Whether the city hall already holds journal rows of the entity in that month.
bool JournalMonthIncorporated(db::Connection& conn, std::int64_t empresa, int month);

}  // namespace incorpora::incorporation
