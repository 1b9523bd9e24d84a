#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "incorporation/budget/allocation_search.h"
#include "incorporation/run/run_context.h"
#include "incorporation/writing/booking_context.h"
#include "platform/dataset/dataset.h"
#include "platform/text/currency.h"

namespace incorpora::incorporation {

// The situation of the entity's commitments the day before the month's end, as CALCULA_SITUACAO
// gives it, read once per run: each budget row annuls the open ones of its allocation, highest
// PKEMP first, and each extra-budget row pays what its allocation had not paid yet. A row whose
// class (unit, programme, category) is the entity's only one finds them among the ones read.
class EarlierCommitments {
 public:
  EarlierCommitments(BookingContext& ctx, const RunContext& run);

  void annul(BookingContext& ctx, const RunContext& run, const dataset::Dataset& row) const;
  // What the entity's commitments of the allocation had paid; 0 when not more than 0.
  text::Currency paidBefore(std::int64_t FICHA) const;

 private:
  struct Open {
    std::int64_t FICHA;
    text::Currency VADEM, VALIQ, VAPAG;
  };
  std::vector<std::int64_t> openOfClass(const EntityAllocation& a) const;
  std::vector<std::int64_t> openAmongSeveral(BookingContext& ctx, const RunContext& run,
                                             const EntityAllocation& a) const;

  std::map<std::int64_t, Open> open_;  // by PKEMP
  // By class as the database compares it (ComparedKey): PKEMP, highest first.
  std::map<std::string, std::vector<std::int64_t>> openByClass_;
  std::map<std::int64_t, text::Currency> paid_;  // by FICHA
};

}  // namespace incorpora::incorporation
