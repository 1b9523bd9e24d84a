#pragma once

#include <memory>

#include "incorporation/run/run_stages.h"
#include "platform/ui/port.h"

namespace incorpora::app {
class TDM;
}

namespace incorpora::incorporation {

class IncorporationDatasets;
class EarlierCommitments;
class MonthBudgets;
struct BookingContext;

// Every stage of the run, booking into the city hall's books. Each booking writes its own rows,
// so nothing is left pending for the final apply.
class BookedStages : public RunStages {
 public:
  BookedStages(app::TDM& dm, ui::Port& ui);
  ~BookedStages() override;

  BudgetRowMatches matchBudgetRows(RunContext& run) override;
  void syncAllocations(RunContext& run) override;
  void raiseNegativeCommitments(RunContext& run) override;
  void incorporateDecrees(RunContext& run, ProgressBar& BAR3) override;
  void annulEarlierCommitments(RunContext& run, const dataset::Dataset& row) override;
  void bookBudgetRow(RunContext& run, const dataset::Dataset& row) override;
  void incorporateExtraBudget(RunContext& run, ProgressBar& BAR2) override;
  void incorporateCarriedOver(RunContext& run, ProgressBar& BAR4) override;
  void incorporateJournal(RunContext& run, int month, ProgressBar& BAR5) override;
  void reconcileCreditOrders(RunContext& run) override;

 private:
  BookingContext context(const RunContext& run);

  app::TDM& dm_;
  ui::Port& ui_;
  std::unique_ptr<IncorporationDatasets> datasets_;
  // The run's situation (months after January), read at its first row that needs it.
  std::unique_ptr<EarlierCommitments> earlier_;
  std::unique_ptr<MonthBudgets> budgets_;  // the month's budgets, read at its first row
};

}  // namespace incorpora::incorporation
