#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "incorporation/writing/table_writer.h"
#include "platform/text/currency.h"
#include "platform/text/date.h"

namespace incorpora::incorporation {

// What a commitment booking was given.
struct CommitmentRequest {
  std::string tpem;  // "OR" budget, "EX" extra-budget
  std::int64_t ficha = 0;
  text::Currency empenhado, liquidado, pago;
  text::Date date;
  std::int64_t codif = 0;
  std::string catec;  // dotted, c.g.mm.ee.dd
  std::string label;  // "INCORPORAÇÃO/" and the entity's name
};

// The allocation's columns a commitment copies.
struct AllocationTraits {
  db::Value vingrupo, vincodigo, tipo;
};

// This month's commitment of an earlier run, rewritten.
struct EarlierCommitment {
  std::int64_t pkemp = 0;
  db::Value produ;
};

// The commitment whose payments a negative amount reverses, and the rows an earlier run of the
// month booked on it (their NUMSUB), or the numbers new ones take.
struct Reversal {
  std::int64_t pkemp = 0;
  std::optional<std::int64_t> liquidation, installment;
  std::int64_t nextLiquidation = 1, nextInstallment = 1;
};

// A liquidation or an installment. `there`: the NUMSUB of a row to rewrite (a new one is
// inserted when it is gone); `number`: the NUMSUB it has once written.
struct HangingRow {
  std::optional<std::int64_t> there;
  std::int64_t number = 1;
  Columns columns;  // every written column but PKEMP
};

// The rows of one commitment booking, built before the first write. A new commitment's PKEMP
// is drawn as it is written and passed to the rows that hang from it.
struct CommitmentRows {
  std::optional<EarlierCommitment> earlier;
  // The earlier commitment's first installment and liquidation, zeroed before the rewrite.
  Columns zeroedInstallment, zeroedLiquidation;
  Columns commitment;
  std::optional<std::int64_t> reversed;  // holds the liquidation and the installment
  HangingRow liquidation, installment;
};

// Characters of a dotted category, 1-based, as the classification columns are cut from it.
std::string categoryPart(const std::string& catec, std::size_t from, std::size_t count);

CommitmentRows commitmentRows(const CommitmentRequest& request,
                              const std::optional<AllocationTraits>& allocation,
                              const std::optional<EarlierCommitment>& earlier,
                              const std::optional<Reversal>& reversal);

}  // namespace incorpora::incorporation
