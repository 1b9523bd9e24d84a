#pragma once

#include <memory>

#include "incorporation/run_stages.h"
#include "platform/ui/port.h"

namespace incorpora::app {
class TDM;
}

namespace incorpora::incorporation {

class IncorporationDatasets;
class EarlierCommitments;
class MonthBudgets;
struct BookingContext;

// The run's stages that book into the city hall's books today: the allocation sync and raise, the
// earlier commitments' annulments, the budget rows, the journal and the credit orders. The others
// keep the base's no-ops.
class BookedStages : public RunStages {
 public:
  BookedStages(app::TDM& dm, ui::Port& ui);
  ~BookedStages() override;

  void syncAllocations(RunContext& run) override;
  void raiseNegativeCommitments(RunContext& run) override;
  void annulEarlierCommitments(RunContext& run, const dataset::Dataset& row) override;
  void bookBudgetRow(RunContext& run, const dataset::Dataset& row) override;
  void incorporateJournal(RunContext& run, int month, ProgressBar& BAR5) override;
  void reconcileCreditOrders(RunContext& run) override;

 private:
  BookingContext context(const RunContext& run);

  app::TDM& dm_;
  ui::Port& ui_;
  std::unique_ptr<IncorporationDatasets> datasets_;
  std::unique_ptr<EarlierCommitments> earlier_;  // the run's situation, read at its first row
  std::unique_ptr<MonthBudgets> budgets_;        // the month's budgets, read at its first row
};

}  // namespace incorpora::incorporation
