/*
 * Carries out each run stage against the city hall's books. Every call builds a BookingContext
 * from the shared TDM, the UI port and one IncorporationDatasets, then hands the work to a booking
 * function. EarlierCommitments and MonthBudgets are created at their first use and kept for later
 * rows; syncAllocations drops both so that they are read again. Several stages return at once
 * while the run's entity is unknown. matchBudgetRows groups the summary rows by the allocation
 * they match, and reports rows with no match and allocations shared by more than one row.
 */
#include "incorporation/run/booked_stages.h"

#include <map>
#include <string>
#include <utility>

#include "app/tdm.h"
#include "common/text_helpers.h"
#include "incorporation/amendments/decree_amendments.h"
#include "incorporation/budget/allocation_budget.h"
#include "incorporation/budget/allocation_search.h"
#include "incorporation/budget/budget_pass.h"
#include "incorporation/budget/earlier_commitments.h"
#include "incorporation/carried_over/carried_over_run.h"
#include "incorporation/extra_budget/extra_allocation.h"
#include "incorporation/extra_budget/extra_budget_pass.h"
#include "incorporation/journal/journal.h"
#include "incorporation/revenue/credit_orders.h"
#include "incorporation/writing/booking_context.h"
#include "incorporation/writing/incorporation_datasets.h"
#include "interchange/file_set.h"
#include "interchange/file_set_reader.h"

namespace incorpora::incorporation {

// The datasets object is owned here and reused by every context this object builds.
BookedStages::BookedStages(app::TDM& dm, ui::Port& ui)
    : dm_(dm), ui_(ui), datasets_(std::make_unique<IncorporationDatasets>(dm)) {}

BookedStages::~BookedStages() = default;

// The context holds references to this object's members, so it must not outlive the object.
BookingContext BookedStages::context(const RunContext& run) {
  return BookingContext{dm_, ui_, *datasets_, run.entity, run.runLabel};
}

namespace {

// Describes one row that matched no allocation; DOTAC is written with 2 decimals.
std::string describeRow(const dataset::Dataset& row, const EntityAllocation& a) {
  return "FICHA:" + row.value("FICHA").asText() + " - LOCAL:" + a.CODLO +
         " - FUNCIONAL:" + a.CFPRO + " - CATEGORIA:" + a.CATEC +
         " - DOTAÇÃO:" + a.DOTAC.toString(2);
}

// "FICHA:1 e FICHA:2", "FICHA:1, FICHA:2 e FICHA:3".
std::string listed(const std::vector<std::string>& fichas) {
  std::string text;
  // Example: {"1","2","3"} gives no separator at i=0, ", " at i=1 and " e " at i=2. An empty list
  // gives an empty string.
  for (std::size_t i = 0; i < fichas.size(); ++i)
    text += std::string(i == 0 ? "" : i + 1 == fichas.size() ? " e " : ", ") + "FICHA:" + fichas[i];
  return text;
}

// The rows of one category that found one allocation, and how the first of them reads.
struct Sharing {
  // The FICHA of each source row, in file order.
  std::vector<std::string> fichas;
  std::string traits;
};

}  // namespace

// Uses the same file filter as raiseNegativeCommitments, without the VADEM condition, and passes
// each row's month budgets to the match.
BudgetRowMatches BookedStages::matchBudgetRows(RunContext& run) {
  MonthBudgets budgets(run);
  dataset::Dataset rows;
  run.files->load(
      rows, interchange::kSummaryFile,
      "CODLO<>'99*' AND CODRE<>'9999*' AND NOT CODRE='1723*' AND MES=" + std::to_string(run.month));
  BudgetRowMatches found;
  // By the allocation found and the category as the books compare it: the commitment's key.
  std::map<std::pair<std::int64_t, std::string>, Sharing> taken;
  // Holds pointers into taken. std::map nodes do not move on insert, so these stay valid, and the
  // report follows each group's first appearance rather than key order.
  std::vector<const Sharing*> order;
  for (rows.first(); !rows.eof(); rows.next()) {
    // Rows with an empty CODLO are skipped entirely and are not reported as unmatched.
    if (rows.value("CODLO").asText().empty()) continue;
    const EntityAllocation a = entityAllocation(rows);
    auto ficha = matchBudgetAllocation(dm_.Conexao.db(), nullptr, a, run.ExecutionLevel, run.entity,
                                       budgets.of(a));
    if (!ficha) {
      found.unmatched.push_back(describeRow(rows, a));
      continue;
    }
    // Trailing blanks are removed, so "ABC " and "ABC" share one key. try_emplace inserts only
    // when the key is new.
    auto [it, added] = taken.try_emplace({*ficha, WithoutTrailingBlanks(a.CATEC)});
    if (added) {
      it->second.traits = " - FICHA DA PREFEITURA:" + std::to_string(*ficha) +
                          " - LOCAL:" + a.CODLO + " - FUNCIONAL:" + a.CFPRO +
                          " - CATEGORIA:" + a.CATEC;
      order.push_back(&it->second);
    }
    it->second.fichas.push_back(rows.value("FICHA").asText());
  }
  for (const Sharing* s : order)
    if (s->fichas.size() > 1) found.shared.push_back(listed(s->fichas) + s->traits);
  return found;
}

void BookedStages::syncAllocations(RunContext& run) {
  // The next annul or budget booking rebuilds these from the synced allocations.
  earlier_.reset();
  budgets_.reset();
  // With an unknown entity, the call only clears the cached objects.
  if (run.entity.known()) syncAllocationBudgets(dm_.Conexao.db(), run.entity.number());
}

// The raise goes to the allocation the row matches, found without boxes: the budget pass shows
// them.
void BookedStages::raiseNegativeCommitments(RunContext& run) {
  if (!run.entity.known()) return;
  dataset::Dataset rows;
  run.files->load(rows, interchange::kSummaryFile,
                  "CODLO<>'99*' AND CODRE<>'9999*' AND NOT CODRE='1723*' AND VADEM < 0 AND MES=" +
                      std::to_string(run.month));
  db::Connection& conn = dm_.Conexao.db();
  const std::int64_t empresa = run.entity.number();
  for (rows.first(); !rows.eof(); rows.next()) {
    if (rows.value("CODLO").asText().empty()) continue;
    // Passes empty budgets, whereas matchBudgetRows passes the month's budgets.
    auto ficha = matchBudgetAllocation(conn, nullptr, entityAllocation(rows), run.ExecutionLevel,
                                       run.entity, {});
    if (ficha) raiseForNegativeCommitment(conn, *ficha, empresa, rows.value("VADEM").asCurrency());
  }
}

void BookedStages::incorporateDecrees(RunContext& run, ProgressBar& BAR3) {
  if (!run.entity.known()) return;
  BookingContext ctx = context(run);
  incorporation::incorporateDecrees(ctx, run, BAR3);
}

void BookedStages::annulEarlierCommitments(RunContext& run, const dataset::Dataset& row) {
  if (!run.entity.known()) return;
  BookingContext ctx = context(run);
  // Built from the first row's context and run, then reused for every later row.
  if (!earlier_) earlier_ = std::make_unique<EarlierCommitments>(ctx, run);
  earlier_->annul(ctx, run, row);
}

void BookedStages::bookBudgetRow(RunContext& run, const dataset::Dataset& row) {
  BookingContext ctx = context(run);
  // Unlike most stages, this one runs even when the entity is unknown.
  if (!budgets_) budgets_ = std::make_unique<MonthBudgets>(run);
  incorporation::bookBudgetRow(ctx, run, *budgets_, row);
}

void BookedStages::incorporateExtraBudget(RunContext& run, ProgressBar& BAR2) {
  if (!run.entity.known()) return;
  BookingContext ctx = context(run);
  // January gets null and never creates earlier_. Later months create it here if no annulment
  // created it first.
  if (run.month > 1 && !earlier_) earlier_ = std::make_unique<EarlierCommitments>(ctx, run);
  incorporateExtraBudgetRows(ctx, run, run.month > 1 ? earlier_.get() : nullptr, BAR2);
}

void BookedStages::incorporateCarriedOver(RunContext& run, ProgressBar& BAR4) {
  BookingContext ctx = context(run);
  // A missing 3211 allocation of the group's kind is created like any extra-budget item.
  auto makeAllocation = [&](const std::string& NOME, bool processed) {
    // processed is passed as "S" for true and "N" for false.
    return CRIA_FICHA_EXTRA(ctx, {run.entity, "321101", "", NOME, processed ? "S" : "N"});
  };
  INCORPORA_RESTOS(ctx, run, BAR4, makeAllocation);
}

void BookedStages::incorporateJournal(RunContext& run, int month, ProgressBar& BAR5) {
  JournalRun journal{run.files, std::stoi(run.FiscalYear)};
  // Max is set before Position, then the form is repainted.
  journal.progress = [&BAR5, &run](int position, int max) {
    BAR5.Max = max;
    BAR5.Position = position;
    run.repaint();
  };
  BookingContext ctx = context(run);
  // A false result ends the run by throwing RunFailed.
  if (!INCORPORA_DIARIO(ctx, journal, month)) throw RunFailed{};
}

void BookedStages::reconcileCreditOrders(RunContext& run) {
  BookingContext ctx = context(run);
  // The count of refused orders is not used here.
  ORDENS_CREDITO(ctx, run.entity, std::to_string(run.month));
}

}  // namespace incorpora::incorporation
