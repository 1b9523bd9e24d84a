#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/dataset/dataset.h"
#include "platform/text/currency.h"
#include "platform/text/date.h"

namespace incorpora::incorporation {

struct BookingContext;

// The writes shared by the commitment and annulment bookings, each applied as a step that is
// undone alone when the database refuses it.

// Applies `cds`'s pending changes; failed rows leave nothing of the step behind and the pending
// changes are dropped. Returns whether every row was written.
bool applyStep(BookingContext& ctx, dataset::Dataset& cds, int maxErrors);

// The company of a city-hall allocation (0 when it has none).
std::int64_t allocationCompany(BookingContext& ctx, std::int64_t ficha);

struct OrderValues {
  std::int64_t codif = 0;
  std::int64_t empresa = 0;
  text::Date date;
  text::Currency amount;
};

// Rewrites the order `existing` (or a new one when absent or gone), still open. Returns its
// number, or nothing when the database refused it.
std::optional<std::int64_t> writeOrder(BookingContext& ctx, std::optional<std::int64_t> existing,
                                       const OrderValues& values);
// Links the order to an installment unless the order already has a link.
bool linkOrder(BookingContext& ctx, std::int64_t ordpg, std::int64_t pkemp, std::int64_t numsub);
// The order's first bank movement carries the amount; the ones after it are zeroed.
bool writeMovements(BookingContext& ctx, std::int64_t ordpg, const std::string& conta,
                    std::int64_t contad, const text::Date& date, text::Currency amount);
// COMP 'S' (paid) or 'N', paid on `date`.
void markOrder(BookingContext& ctx, std::int64_t ordpg, bool paid, const text::Date& date);
// COMP 'N'.
void reopenOrder(BookingContext& ctx, std::int64_t ordpg);

}  // namespace incorpora::incorporation
