#pragma once

#include <cstdint>
#include <optional>

#include "incorporation/budget/annulment_commitment.h"
#include "incorporation/writing/table_writer.h"
#include "platform/text/currency.h"
#include "platform/text/date.h"

namespace incorpora::incorporation {

// What an annulment booking was given: the commitment whose open balances it annuls.
struct AnnulmentRequest {
  std::int64_t annulled = 0;  // PKEMP
  std::int64_t ficha = 0;
  text::Currency committed, liquidated, paid;
  text::Date date;
  std::int64_t codif = 0;
};

// What an earlier run left of this annulment: the annulling installment and liquidation
// (NUMSUB 2) and this month's "AN" commitment; the annulled commitment's classification, and
// whether its first installment holds an amount.
struct AnnulmentFound {
  bool firstInstallment = false;
  bool installment = false;
  bool liquidation = false;
  std::optional<std::int64_t> commitment;
  std::optional<Columns> classification;
};

// A row rewritten when `there`, else inserted with `added` in front of its columns.
struct KeyedRow {
  bool there = false;
  Columns columns;
  Columns added;
};

// The rows of one annulment, built before the first write.
struct AnnulmentRows {
  std::optional<KeyedRow> installment;    // DESSUB (PKEMP, 2): the paid amount, negated
  bool zeroUnpaidInstallment = false;     // DESSUB (PKEMP, 1) unpaid: VADEM 0
  std::optional<KeyedRow> liquidation;    // VIEWLIQ (PKEMP, 2): the liquidated amount, negated
  std::optional<std::int64_t> rewritten;  // this month's "AN" commitment of an earlier run
  KeyedRow commitment;                    // DESPES "AN"
};

AnnulmentRows annulmentRows(const AnnulmentRequest& request, const AnnulmentFound& found);

}  // namespace incorpora::incorporation
