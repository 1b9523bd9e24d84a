/*
 * Forwards the booked stages shown here to their booking routines, each with a BookingContext
 * built by context() from the run's company and label. The datasets object is created once in the
 * constructor, and every context made from it shares it.
 */
#include "incorporation/booked_stages.h"

#include <string>

#include "app/tdm.h"
#include "incorporation/allocation_budget.h"
#include "incorporation/booking_context.h"
#include "incorporation/credit_orders.h"
#include "incorporation/incorporation_datasets.h"
#include "incorporation/journal.h"

namespace incorpora::incorporation {

BookedStages::BookedStages(app::TDM& dm, ui::Port& ui)
    : dm_(dm), ui_(ui), datasets_(std::make_unique<IncorporationDatasets>(dm)) {}

BookedStages::~BookedStages() = default;

BookingContext BookedStages::context(const RunContext& run) {
  return BookingContext{dm_, ui_, *datasets_, run.EMPRESASTR, run.runLabel};
}

void BookedStages::syncAllocations(RunContext& run) {
  // An empty company string skips the sync. Otherwise std::stoll throws on a company that is not a
  // number, before any database work starts.
  if (!run.EMPRESASTR.empty()) syncAllocationBudgets(dm_.Conexao.db(), std::stoll(run.EMPRESASTR));
}

void BookedStages::incorporateJournal(RunContext& run, int month, ProgressBar& BAR5) {
  JournalRun journal{run.folder, std::stoi(run.FiscalYear)};
  // The callback holds BAR5 by reference, so the bar must outlive INCORPORA_DIARIO. Each report
  // sets Max before Position.
  journal.progress = [&BAR5](int position, int max) {
    BAR5.Max = max;
    BAR5.Position = position;
  };
  BookingContext ctx = context(run);
  INCORPORA_DIARIO(ctx, journal, month);
}

void BookedStages::reconcileCreditOrders(RunContext& run) {
  BookingContext ctx = context(run);
  // The month goes as plain text, not zero padded: month 3 is passed as "3".
  ORDENS_CREDITO(ctx, run.EMPRESASTR, std::to_string(run.month));
}

}  // namespace incorpora::incorporation
