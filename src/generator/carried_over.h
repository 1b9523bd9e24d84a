#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "generator/entity_filter.h"
#include "platform/db/connection.h"
#include "platform/text/currency.h"
#include "platform/text/date.h"

namespace incorpora::generator {

// Fills INCORPAE: per month, the carried-over commitments (allocations whose BALCO begins with
// 3211) grouped by processed flag, year of origin and classification in that year, with what
// was committed, liquidated and paid at the month's end and what the same group held on
// 1 January. The January amounts are read once for the run, since they are the same every
// month.
class CarriedOverFill {
 public:
  CarriedOverFill(db::Connection& db, EntityFilter filter, int year);
  void fill(int month, const text::Date& fim);

 private:
  // Processed flag, year of origin, unit, programme, category.
  using Group = std::tuple<std::string, std::string, std::string, std::string, std::string>;
  std::optional<Group> groupOf(const db::Row& row) const;
  void loadInitialAmounts();

  db::Connection& db_;
  EntityFilter filter_;
  int year_;
  std::optional<std::map<Group, text::Currency>> initial_;
};

}  // namespace incorpora::generator
