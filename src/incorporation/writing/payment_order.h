#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/dataset/dataset.h"
#include "platform/text/currency.h"
#include "platform/text/date.h"

namespace incorpora::incorporation {

struct BookingContext;

// The writes shared by the commitment and annulment bookings, each applied as a step that is
// undone alone when the database refuses it.

// Applies `cds`'s pending changes; a refused step leaves nothing behind and its pending changes
// are dropped. Returns whether every row was written.
bool applyStep(dataset::Dataset& cds, int maxErrors);

// The company of a city-hall allocation (0 when it has none).
std::int64_t allocationCompany(BookingContext& ctx, std::int64_t ficha);

struct OrderValues {
  std::int64_t codif = 0;
  std::int64_t empresa = 0;
  text::Date date;
  text::Currency amount;
};

// Rewrites the order `existing` (or a new one when absent or gone). Returns its number, or
// nothing when the database refused it (the refusal shown). With `paid` the order is written in
// its final state, paid (COMP 'S') or open, with the date as its payment date; without, it is
// written open, to be marked later.
std::optional<std::int64_t> writeOrder(BookingContext& ctx, std::optional<std::int64_t> existing,
                                       const OrderValues& values,
                                       std::optional<bool> paid = std::nullopt);
// Links the order to an installment unless the order already has a link; an order `created`
// by this booking has none.
bool linkOrder(BookingContext& ctx, std::int64_t ordpg, std::int64_t pkemp, std::int64_t numsub,
               bool created = false);
// Removes the order's links to installments.
void unlinkOrder(BookingContext& ctx, std::int64_t ordpg);
// An order's bank movements in CHEQORD order.
using Movements = std::vector<std::int64_t>;

// The order's first bank movement carries the amount; the ones after it are zeroed. `known`:
// the order's movements when the caller has them (none for an order this booking created, which
// gets its first), read otherwise.
bool writeMovements(BookingContext& ctx, std::int64_t ordpg, const std::string& conta,
                    std::int64_t contad, const text::Date& date, text::Currency amount,
                    std::optional<Movements> known = std::nullopt);
// COMP 'N'.
void reopenOrder(BookingContext& ctx, std::int64_t ordpg);

}  // namespace incorpora::incorporation
