#pragma once

#include <string>
#include <vector>

#include "incorporation/run/run_context.h"
#include "platform/dataset/dataset.h"

namespace incorpora::incorporation {

// What the match of the month's budget rows found wrong, one line each.
struct BudgetRowMatches {
  // Rows no allocation of the entity matches: they would book nothing.
  std::vector<std::string> unmatched;
  // Rows of one category that find the same allocation: the booking of each takes the month's
  // commitment of the one before for its own and rewrites it.
  std::vector<std::string> shared;
};

// The stages INCORPORAR calls, in its order. Each does nothing here; the bookings, matching,
// revenue, carried-over, journal and decree work overrides them. Row loops call
// ctx.checkCancel() at the top of every row.
class RunStages {
 public:
  virtual ~RunStages() = default;

  // The month's budget rows as the entity's allocations take them, found before any change.
  virtual BudgetRowMatches matchBudgetRows(RunContext&) { return {}; }
  // DOTAC of the entity's allocations from DESORC; at the start and at the end of every run.
  virtual void syncAllocations(RunContext&) {}
  // The month's negative commitments raise their allocation's DOTAC until the next sync.
  virtual void raiseNegativeCommitments(RunContext&) {}
  // Decrees and their amendments (GERAALTDO), driving BAR3.
  virtual void incorporateDecrees(RunContext&, ProgressBar& /*BAR3*/) {}
  // First budget pass, one row of the month (months after January): GERAANULACAO for every
  // commitment earlier runs left open for the row's allocation.
  virtual void annulEarlierCommitments(RunContext&, const dataset::Dataset& /*row*/) {}
  // Second budget pass, one row of the month: the matched allocation's GERAEMPENHOBAIXA ("OR")
  // and, for a revenue code, GERARECEITA.
  virtual void bookBudgetRow(RunContext&, const dataset::Dataset& /*row*/) {}
  // Extra-budget rows (CRIA_FICHA_EXTRA, GERAEMPENHOBAIXA "EX", GERARECEITA), driving BAR2.
  virtual void incorporateExtraBudget(RunContext&, ProgressBar& /*BAR2*/) {}
  // The form's client datasets whose changes the final apply writes, in its order.
  virtual std::vector<dataset::Dataset*> pendingDatasets() { return {}; }
  // INCORPORA_RESTOS, driving BAR4.
  virtual void incorporateCarriedOver(RunContext&, ProgressBar& /*BAR4*/) {}
  // INCORPORA_DIARIO of one month, driving BAR5; a refused row throws RunFailed.
  virtual void incorporateJournal(RunContext&, int /*month*/, ProgressBar& /*BAR5*/) {}
  // ORDENS_CREDITO.
  virtual void reconcileCreditOrders(RunContext&) {}
};

}  // namespace incorpora::incorporation
