#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/text/currency.h"
#include "platform/text/date.h"

namespace incorpora::app {
class TDM;
}

namespace incorpora::incorporation {

// A group of carried-over commitments: its classification in the year of origin.
struct CarriedOverGroup {
  std::string ANO_RESTO, CODLO, CFPRO, CATEC;
};

// The entity's carried-over allocation (DESDIS with BALCO 3211…): processed (RPROC 'S') or
// not processed ('N' or null).
std::optional<std::int64_t> carriedOverAllocation(app::TDM& dm, std::int64_t entity,
                                                  bool processed);

// The group's live carried-over commitment in the allocation (VADEM>0), with its amount and
// CODIF.
struct CarriedOverCommitment {
  std::int64_t PKEMP = 0;
  text::Currency VADEM;
  std::int64_t CODIF = 0;
};
std::optional<CarriedOverCommitment> carriedOverCommitment(app::TDM& dm, std::int64_t ficha,
                                                           const CarriedOverGroup& group);

// Whether the commitment's liquidations before the month's last day exceed the entity's
// liquidated amount; decided afresh for every row.
bool excessLiquidation(app::TDM& dm, std::int64_t pkemp, const text::Date& monthEnd,
                       text::Currency VALIQ);

}  // namespace incorpora::incorporation
