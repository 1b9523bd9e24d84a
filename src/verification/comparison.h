#pragma once

#include <string>
#include <vector>

#include "platform/text/currency.h"

namespace incorpora::verification {

class TFrmChekInc;

// One compared amount: a group of rows named by its key, the file set's side and the books'.
struct ComparedRow {
  // "DOTACAO", "RECEITA", "DESPESA", "EXTRA"; on the command line also "DIARIO", "RESTOS",
  // "ORDEM", "MOVIMENTO"
  std::string pair{};
  std::string key{};  // the group's key columns, separated by spaces
  // which amount: "VALOR", "EMPENHADO", "LIQUIDADO", "PAGO", "DEBITO", "CREDITO", "SEM VINCULO"
  std::string measure{};
  text::Currency file{};
  text::Currency books{};
  // Rows that differ by design: amendment lines the run does not write (kinds 2 to 5, no
  // category) and amendments typed at the city hall, revenue of the 3237 accounts and of the
  // 1723 codes (never incorporated).
  bool byDesign = false;
  // A row of the books that nothing links to the entity's commitments: it differs whatever
  // its amount.
  bool unlinked = false;

  text::Currency difference() const { return file - books; }
  bool agrees() const { return !unlinked && file == books; }
};

struct Comparison {
  std::vector<ComparedRow> rows;
  // Rows that must agree and do not.
  int differing() const;
};

// Sets the loaded screen's file side beside its books side, group by group: amendments by
// month, decree, unit, category and function; revenue by code; budget expenditure by
// unit, function and category (committed, liquidated, paid); extra-budget by account (paid).
Comparison Compare(TFrmChekInc& form);

// The line under the grids.
std::string VerdictText(const Comparison& comparison);
// One compared row as a line: both sides, the difference, and whether it differs.
std::string RowText(const ComparedRow& row);

}  // namespace incorpora::verification
