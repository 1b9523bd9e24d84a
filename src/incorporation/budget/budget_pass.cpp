/*
 * Books each budget row of the month. A row with CODLO is matched to its budget allocation and
 * booked as an "OR" commitment with its accumulated committed, liquidated and paid amounts. A row
 * with CODRE is booked as revenue on the allocation that RECDIS names for it. MonthBudgets is
 * built once per run from the summary file and gives the matcher the initial budgets sharing a
 * row's CODLO, CFPRO and CATEC.
 */
#include "incorporation/budget/budget_pass.h"

#include <string>

#include "app/tdm.h"
#include "common/rounding.h"
#include "incorporation/budget/allocation_search.h"
#include "incorporation/budget/commitment_booking.h"
#include "incorporation/revenue/revenue_booking.h"
#include "interchange/file_set.h"
#include "interchange/file_set_reader.h"

namespace incorpora::incorporation {

namespace {

text::Currency cents(const dataset::Dataset& row, const char* field) {
  return RoundToDecimals(2, row.value(field).asCurrency());
}

// An empty setting reads as 0, so a blank CODIF books with CODIF 0.
std::int64_t number(const std::string& text) { return text.empty() ? 0 : std::stoll(text); }

void bookCommitment(BookingContext& ctx, const RunContext& run, const MonthBudgets& budgets,
                    const dataset::Dataset& row) {
  const EntityAllocation a = entityAllocation(row);
  auto ficha = matchBudgetAllocation(ctx.dm.Conexao.db(), &ctx.ui, a, run.ExecutionLevel,
                                     run.entity, budgets.of(a));
  // An allocation that cannot be matched books nothing for this row.
  if (!ficha) return;
  GERAEMPENHOBAIXA(ctx, "OR", std::to_string(*ficha), run.settings.CONTA,
                   cents(row, "VADEM_ACUMULADO"), cents(row, "LIQ_ACUMULADO"),
                   cents(row, "VAPAG_ACUMULADO"), run.MonthEndText, number(run.settings.CODIF),
                   run.settings.CONTAD.value_or(0), a.CATEC);
}

void bookRevenue(BookingContext& ctx, const RunContext& run, const dataset::Dataset& row) {
  const std::string codre = row.value("CODRE").asText();
  auto found = ctx.dm.qrAtualiza.OpenOne("SELECT FICHA FROM RECDIS WHERE CODRE = ? AND EMPRESA = ?",
                                         {codre, run.entity.known() ? run.entity.number() : 0});
  // The status line is shown before the lookup is checked, so an unmatched CODRE appears with an
  // empty ficha.
  run.status("Rec Orçam. Ficha:" + (found ? (*found)["FICHA"].asText() : std::string()) + " " +
             codre);
  if (!found) return;
  GERARECEITA(ctx, (*found)["FICHA"].asText(), run.settings.CONTA, cents(row, "VAREC"),
              run.MonthEndText, run.settings.CONTAD.value_or(0));
}

}  // namespace

MonthBudgets::MonthBudgets(const RunContext& run) {
  dataset::Dataset rows;
  run.files->load(rows, interchange::kSummaryFile, "MES=" + std::to_string(run.month));
  for (rows.first(); !rows.eof(); rows.next()) {
    const EntityAllocation a = entityAllocation(rows);
    // Rows sharing CODLO, CFPRO and CATEC accumulate their DOTAC values in file order; none is
    // overwritten.
    budgets_[{a.CODLO, a.CFPRO, a.CATEC}].push_back(rows.value("DOTAC").asCurrency());
  }
}

std::vector<text::Currency> MonthBudgets::of(const EntityAllocation& a) const {
  // With QUANTAS of 1 or less the matcher gets an empty list, just as it does for a key absent
  // from the file.
  if (a.QUANTAS <= 1) return {};
  auto found = budgets_.find({a.CODLO, a.CFPRO, a.CATEC});
  return found == budgets_.end() ? std::vector<text::Currency>{} : found->second;
}

void bookBudgetRow(BookingContext& ctx, const RunContext& run, const MonthBudgets& budgets,
                   const dataset::Dataset& row) {
  if (!run.entity.known()) return;
  // A row may carry both codes and then books its commitment before its revenue.
  if (!row.value("CODLO").asText().empty()) bookCommitment(ctx, run, budgets, row);
  if (!row.value("CODRE").asText().empty()) bookRevenue(ctx, run, row);
}

}  // namespace incorpora::incorporation
