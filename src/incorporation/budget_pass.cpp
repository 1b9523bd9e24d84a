/*
 * Books one budget summary row. A row with CODLO books a commitment on the allocation matched for
 * its class, and a row with CODRE books revenue on its RECDIS allocation; one row can do both.
 * Amounts are rounded to cents before they are passed on.
 */
#include "incorporation/budget_pass.h"

#include <string>

#include "app/tdm.h"
#include "common/rounding.h"
#include "incorporation/allocation_search.h"
#include "incorporation/commitment_booking.h"
#include "incorporation/file_set_folder.h"
#include "incorporation/revenue_booking.h"
#include "interchange/file_set.h"

namespace incorpora::incorporation {

namespace {

text::Currency cents(const dataset::Dataset& row, const char* field) {
  return RoundToDecimals(2, row.value(field).asCurrency());
}

// Empty text gives 0. Other text is parsed by stoll.
std::int64_t number(const std::string& text) { return text.empty() ? 0 : std::stoll(text); }

// The initial budgets of the entity's rows of the month sharing the row's unit, programme and
// category.
std::vector<text::Currency> monthBudgets(BookingContext& ctx, const RunContext& run,
                                         const EntityAllocation& a) {
  std::vector<text::Currency> budgets;
  // A class held by a single row needs no budgets to tell allocations apart, so the list stays
  // empty.
  if (a.QUANTAS <= 1) return budgets;
  dataset::Dataset same;
  // The filter is built from the row's class and the run's month, then loaded from the run
  // folder's summary file.
  FileSetFolder(ctx.dm.app(), run.folder)
      .load(same, interchange::kSummaryFile,
            "CODLO='" + a.CODLO + "' AND CFPRO='" + a.CFPRO + "' AND CATEC='" + a.CATEC +
                "' AND MES=" + std::to_string(run.month));
  for (same.first(); !same.eof(); same.next()) budgets.push_back(same.value("DOTAC").asCurrency());
  return budgets;
}

void bookCommitment(BookingContext& ctx, const RunContext& run, const dataset::Dataset& row) {
  const EntityAllocation a = entityAllocation(row);
  auto ficha = matchBudgetAllocation(ctx.dm.Conexao.db(), &ctx.ui, a, run.ExecutionLevel,
                                     run.EMPRESASTR, monthBudgets(ctx, run, a));
  // Without a matched allocation nothing is booked.
  if (!ficha) return;
  // The accumulated amounts are passed, so the commitment carries the month's totals.
  GERAEMPENHOBAIXA(ctx, "OR", std::to_string(*ficha), run.settings.CONTA,
                   cents(row, "VADEM_ACUMULADO"), cents(row, "LIQ_ACUMULADO"),
                   cents(row, "VAPAG_ACUMULADO"), run.MonthEndText, number(run.settings.CODIF),
                   run.settings.CONTAD.value_or(0), a.CATEC);
}

void bookRevenue(BookingContext& ctx, const RunContext& run, const dataset::Dataset& row) {
  auto found = ctx.dm.qrAtualiza.OpenOne("SELECT FICHA FROM RECDIS WHERE CODRE = ? AND EMPRESA = ?",
                                         {row.value("CODRE").asText(), number(run.EMPRESASTR)});
  // A code with no RECDIS row for the company books nothing.
  if (!found) return;
  GERARECEITA(ctx, (*found)["FICHA"].asText(), run.settings.CONTA, cents(row, "VAREC"),
              run.MonthEndText, run.settings.CONTAD.value_or(0));
}

}  // namespace

void bookBudgetRow(BookingContext& ctx, const RunContext& run, const dataset::Dataset& row) {
  // Without an entity string no row is booked.
  if (run.EMPRESASTR.empty()) return;
  if (!row.value("CODLO").asText().empty()) bookCommitment(ctx, run, row);
  if (!row.value("CODRE").asText().empty()) bookRevenue(ctx, run, row);
}

}  // namespace incorpora::incorporation
