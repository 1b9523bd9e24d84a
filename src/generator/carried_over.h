#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "generator/entity_filter.h"
#include "platform/db/connection.h"
#include "platform/text/currency.h"
#include "platform/text/date.h"

namespace incorpora::generator {

// Fills INCORPAE: per month, the carried-over commitments (allocations whose BALCO begins with
// 3211) grouped by processed flag, year of origin and classification in that year, with what
// was committed, liquidated and paid at the month's end and what the same group held on
// 1 January. The commitments and their movements up to the last month are read in one pass;
// each month then sums what is dated up to its end, as the situation procedure would.
class CarriedOverFill {
 public:
  CarriedOverFill(db::Connection& db, EntityFilter filter, int year, int lastMonth);
  void fill(int month, const text::Date& fim);

  struct Dated {
    text::Date date;
    text::Currency amount;
  };

 private:
  // A carried-over commitment with its annulments, liquidations and payments.
  struct Commitment {
    std::size_t group;  // index into groups_, in the order the database sorts the groups
    text::Date date;
    std::optional<text::Currency> amount;
    std::vector<Dated> annulled, liquidated, paid;
  };
  struct GroupRow {
    db::Row key;  // its first five columns: the group as the database gives it
    db::Value initial;
  };
  void loadInitialAmounts();
  void load();
  void loadMovements(const std::string& sql, std::vector<Dated> Commitment::*into);

  db::Connection& db_;
  EntityFilter filter_;
  int year_;
  text::Date lastDay_;
  // What each group held on 1 January, by its key text: a null part (a not-processed allocation
  // without RPROC) is a part like any other, or the group would lose its initial amount.
  std::optional<std::map<std::string, text::Currency>> initial_;
  std::vector<GroupRow> groups_;
  std::map<std::int64_t, Commitment> commitments_;  // by PKEMP
  std::vector<std::int64_t> order_;                 // PKEMPs in the groups' order
};

}  // namespace incorpora::generator
