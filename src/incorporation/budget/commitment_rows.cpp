/*
 * Builds the column lists of one commitment booking without touching the database: the commitment
 * row, its liquidation and its installment, plus the earlier commitment's first installment and
 * liquidation zeroed when a rewrite is asked for. commitmentRows treats a booking as a rewrite
 * when an earlier commitment is given and as a reversal when a Reversal is given. Those two cases
 * decide which columns each row carries and which NUMSUB the liquidation and installment take. The
 * liquidation is built first so the installment can carry its number. put lets a later column
 * replace one added earlier under the same name, so each name is written once.
 */
#include "incorporation/budget/commitment_rows.h"

#include <algorithm>

namespace incorpora::incorporation {

namespace {

using text::Currency;

// Sets a column, replacing the value it was given earlier.
void put(Columns& row, const std::string& name, db::Value value) {
  // A linear search by name keeps the column in the position where it was first added.
  auto it = std::find_if(row.begin(), row.end(), [&](const auto& c) { return c.first == name; });
  if (it != row.end()) {
    it->second = std::move(value);
  } else {
    row.emplace_back(name, std::move(value));
  }
}

std::string produ(const CommitmentRequest& r) {
  // For example, a label "INCORPORAÇÃO/X" gives "Incorporação dos empenhos no mes!INCORPORAÇÃO/X".
  return "Incorporação dos empenhos no mes!" + r.label;
}

Columns commitment(const CommitmentRequest& r, const std::optional<AllocationTraits>& allocation,
                   bool rewrite, const std::optional<Reversal>& reversal) {
  Columns row;
  // Allocation columns are added only when traits were found. For "OR" the five classification
  // columns are cut from CATEC: "3.3.90.39.00" gives CATEGORIA "3", GRUPO "3", MODALIDADE "90",
  // ELEMENTO "39" and DESDOBRO "00".
  if (allocation) {
    if (r.tpem == "OR")
      row = {{"CATEGORIA", categoryPart(r.catec, 1, 1)},
             {"GRUPO", categoryPart(r.catec, 3, 1)},
             {"MODALIDADE", categoryPart(r.catec, 5, 2)},
             {"ELEMENTO", categoryPart(r.catec, 8, 2)},
             {"DESDOBRO", categoryPart(r.catec, 11, 2)}};
    row.insert(row.end(), {{"INCORPORADO", "P"},
                           {"VINCODIGO", allocation->vincodigo},
                           {"VINGRUPO", allocation->vingrupo},
                           {"EVGRUPO", "001"},
                           {"EVCODIGO", "001"},
                           {"LICIT", "DISPENSA"},
                           {"TIPO", allocation->tipo}});
  }
  // ANULA starts at zero. VADEM is the accumulated committed amount.
  row.insert(row.end(),
             {{"FASE", "3"}, {"FICHA", r.ficha}, {"VADEM", r.empenhado}, {"ANULA", Currency()}});
  // A rewrite that no longer reverses forgets what its earlier run reversed.
  if (reversal) {
    // PKEMPA is not in the row yet, so put appends it here.
    put(row, "PKEMPA", reversal->pkemp);
  } else if (rewrite) {
    put(row, "PKEMPA", nullptr);
  }
  row.insert(row.end(), {{"VAPAG", r.pago}, {"TPEM", r.tpem}});
  // A new commitment is numbered by the table (NEMPG 0).
  if (!rewrite) row.insert(row.end(), {{"SUBEM", 0}, {"NEMPG", 0}});
  // DATAE and VENCI both take the booking date. DTLIQ is written null.
  row.insert(row.end(),
             {{"CODIF", r.codif}, {"DATAE", r.date}, {"VENCI", r.date}, {"DTLIQ", nullptr}});
  // LICIT and PRODU go through put so they appear once, whether or not the allocation block
  // already added LICIT.
  put(row, "LICIT", "DISPENSA");
  put(row, "PRODU", produ(r));
  return row;
}

// The zeroed row keeps the earlier PKEMP and PRODU, targets NUMSUB 1, moves its dates to the
// booking date and sets VADEM and VAPAG to zero. DTPAG is written only when paymentDate is set,
// which happens for the liquidation.
Columns zeroed(const EarlierCommitment& e, const text::Date& date, bool paymentDate) {
  Columns row{
      {"PKEMP", e.pkemp}, {"NUMSUB", 1}, {"PRODU", e.produ}, {"DATAE", date}, {"VENCI", date}};
  if (paymentDate) row.emplace_back("DTPAG", date);
  row.insert(row.end(), {{"VADEM", Currency()}, {"VAPAG", Currency()}});
  return row;
}

// A reversal's rows annul the reversed commitment's first ones.
Columns annulling(const std::optional<Reversal>& reversal, Currency amount) {
  // Without a reversal no annulment columns are added. With one, the row points at NUMSUBA 1 and
  // annuls the full amount.
  if (!reversal) return {};
  return {{"NUMSUBA", 1}, {"ANULA", amount}};
}

// Where a liquidation or installment goes: a reversal's own row (or its next number), else the
// first row, there already on a rewrite.
HangingRow placed(bool rewrite, const std::optional<Reversal>& reversal,
                  std::optional<std::int64_t> Reversal::*existing, std::int64_t Reversal::*next) {
  HangingRow row;
  if (reversal) {
    // Member pointers pick the liquidation or installment fields. For example, a missing
    // liquidation with nextLiquidation 4 gives there empty and number 4, so a row is inserted; a
    // liquidation of 2 gives there 2 and number 2.
    row.there = (*reversal).*existing;
    row.number = row.there.value_or((*reversal).*next);
  } else {
    // A rewrite that does not reverse targets NUMSUB 1 of the earlier commitment. A new booking
    // inserts NUMSUB 1.
    if (rewrite) row.there = 1;
    row.number = 1;
  }
  return row;
}

HangingRow liquidation(const CommitmentRequest& r, bool rewrite,
                       const std::optional<Reversal>& reversal) {
  // The liquidation annuls and holds the liquidated amount, and it carries DTPAG at the booking
  // date.
  HangingRow row = placed(rewrite, reversal, &Reversal::liquidation, &Reversal::nextLiquidation);
  row.columns = annulling(reversal, r.liquidado);
  row.columns.insert(row.columns.end(), {{"INCORPORADO", "S"},
                                         {"NUMSUB", row.number},
                                         {"PRODU", produ(r)},
                                         {"DATAE", r.date},
                                         {"VENCI", r.date},
                                         {"DTPAG", r.date},
                                         {"VADEM", r.liquidado},
                                         {"VAPAG", Currency()}});
  return row;
}

// An installment's DTPAG follows its order's state (the database keeps it).
HangingRow installment(const CommitmentRequest& r, bool rewrite,
                       const std::optional<Reversal>& reversal, std::int64_t liquidationNumber) {
  HangingRow row = placed(rewrite, reversal, &Reversal::installment, &Reversal::nextInstallment);
  row.columns = annulling(reversal, r.pago);
  // NUMLIQ links the installment to the liquidation's NUMSUB. PARCELA is always 1.
  row.columns.insert(row.columns.end(), {{"NUMLIQ", liquidationNumber},
                                         {"PARCELA", 1},
                                         {"INCORPORADO", "S"},
                                         {"NUMSUB", row.number},
                                         {"PRODU", produ(r)},
                                         {"DATAE", r.date},
                                         {"VENCI", r.date},
                                         {"VADEM", r.pago},
                                         {"VAPAG", Currency()}});
  return row;
}

}  // namespace

std::string categoryPart(const std::string& catec, std::size_t from, std::size_t count) {
  // A 1-based start past the end, or a start of 0 (which wraps), gives an empty string; substr
  // cuts count short at the end. For example, "3.3" with (5,2) gives "".
  return from - 1 < catec.size() ? catec.substr(from - 1, count) : std::string();
}

CommitmentRows commitmentRows(const CommitmentRequest& request,
                              const std::optional<AllocationTraits>& allocation,
                              const std::optional<EarlierCommitment>& earlier,
                              const std::optional<Reversal>& reversal) {
  CommitmentRows rows;
  rows.earlier = earlier;
  // The zeroed rows are built only for a rewrite; otherwise they stay empty lists.
  if (earlier) {
    rows.zeroedInstallment = zeroed(*earlier, request.date, false);
    rows.zeroedLiquidation = zeroed(*earlier, request.date, true);
  }
  rows.commitment = commitment(request, allocation, earlier.has_value(), reversal);
  if (reversal) rows.reversed = reversal->pkemp;
  rows.liquidation = liquidation(request, earlier.has_value(), reversal);
  // The liquidation is built before this line, so its NUMSUB can go into the installment's NUMLIQ.
  rows.installment = installment(request, earlier.has_value(), reversal, rows.liquidation.number);
  return rows;
}

}  // namespace incorpora::incorporation
