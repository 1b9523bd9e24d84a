#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "incorporation/booking_context.h"
#include "incorporation/run_context.h"
#include "platform/dataset/dataset.h"
#include "platform/text/currency.h"

namespace incorpora::incorporation {

// The open balances of the entity's commitments the day before the month's end, read once per
// run from CALCULA_SITUACAO; each budget row annuls those of its allocation, highest PKEMP first.
class EarlierCommitments {
 public:
  EarlierCommitments(BookingContext& ctx, const RunContext& run);

  void annul(BookingContext& ctx, const RunContext& run, const dataset::Dataset& row) const;

 private:
  struct Open {
    std::int64_t FICHA;
    text::Currency VADEM, VALIQ, VAPAG;
  };
  std::map<std::int64_t, Open> open_;  // by PKEMP
};

}  // namespace incorpora::incorporation
