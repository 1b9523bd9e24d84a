#include "incorporation/carried_over/carried_over_run.h"

#include <optional>
#include <vector>

#include "app/tdm.h"
#include "common/dates.h"
#include "common/rounding.h"
#include "incorporation/carried_over/carried_over_annulment.h"
#include "incorporation/carried_over/carried_over_clear.h"
#include "incorporation/carried_over/carried_over_commitment.h"
#include "incorporation/carried_over/carried_over_defaults.h"
#include "incorporation/carried_over/carried_over_lookup.h"
#include "incorporation/carried_over/carried_over_payment.h"
#include "incorporation/writing/booking_context.h"
#include "interchange/file_set.h"
#include "interchange/file_set_reader.h"

namespace incorpora::incorporation {

namespace {

using text::Currency;

// One INCORPAE row: a group and its amounts at the month's end.
struct GroupRow {
  std::string PROCESSADO;
  CarriedOverGroup group;
  Currency VADEM, VALIQ, VAPAG, VADEM_INICIAL;

  bool processed() const { return PROCESSADO == "S"; }
  bool notProcessed() const { return PROCESSADO == "N"; }
};

Currency amount(const dataset::Dataset& rows, const char* field) {
  return RoundToDecimals(2, rows.value(field).asCurrency());
}

std::vector<GroupRow> monthRows(const RunContext& run) {
  dataset::Dataset rows;
  run.files->load(rows, interchange::kCarriedOverFile, "MES_LANC=" + std::to_string(run.month));
  std::vector<GroupRow> out;
  for (rows.first(); !rows.eof(); rows.next())
    out.push_back({rows.value("PROCESSADO").asText(),
                   {rows.value("ANO_RESTO").asText(), rows.value("CODLO").asText(),
                    rows.value("CFPRO").asText(), rows.value("CATEC").asText()},
                   amount(rows, "VADEM"),
                   amount(rows, "VALIQ"),
                   amount(rows, "VAPAG"),
                   amount(rows, "VADEM_INICIAL")});
  return out;
}

class CarriedOverRun {
 public:
  CarriedOverRun(BookingContext& ctx, RunContext& run, const CarriedOverAllocationMaker& make)
      : ctx_(ctx),
        run_(run),
        make_(make),
        entity_(ctx.entity.number()),
        codif_(std::stoll(run.settings.CODIF)),
        contad_(run.settings.CONTAD.value_or(0)) {}

  void run(ProgressBar& BAR4) {
    std::vector<GroupRow> rows = monthRows(run_);
    if (run_.month == 1) rebuild(rows);
    std::optional<std::int64_t> processed = carriedOverAllocation(ctx_.dm, entity_, true);
    std::optional<std::int64_t> notProcessed = carriedOverAllocation(ctx_.dm, entity_, false);
    BAR4.Max = static_cast<int>(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      run_.checkCancel();
      BAR4.Position = static_cast<int>(i + 1);
      const GroupRow& row = rows[i];
      if (row.processed() && processed) restate(row, *processed);
      if (row.notProcessed() && notProcessed) restate(row, *notProcessed);
    }
    BAR4.Position = BAR4.Max;
  }

 private:
  // Month 1: every carried-over record of the entity made again from the file.
  void rebuild(const std::vector<GroupRow>& rows) {
    clearCarriedOver(ctx_.dm, ctx_.entity);
    const std::string lastDayBefore = "31/12/" + std::to_string(std::stoi(run_.FiscalYear) - 1);
    std::optional<CarriedOverGroups> defaults;
    for (const GroupRow& row : rows) {
      if (row.VADEM.isZero()) continue;
      std::optional<std::int64_t> ficha = allocationFor(row.processed());
      if (!ficha) continue;
      if (!defaults) defaults = carriedOverDefaults(ctx_.dm);
      GERAEMPENHO_RP(ctx_, *ficha, row.group, row.VADEM_INICIAL,
                     row.processed() ? row.VADEM : Currency(), lastDayBefore, codif_, *defaults);
      if (row.VADEM_INICIAL == row.VADEM) continue;
      if (auto commitment = carriedOverCommitment(ctx_.dm, *ficha, row.group))
        GERAANULACAO_RP(ctx_, *ficha, "", commitment->PKEMP, row.VADEM, Currency(), Currency(),
                        run_.MonthEndText, codif_, 0, false);
    }
  }

  // The entity's carried-over allocation of the kind, created when it has none.
  std::optional<std::int64_t> allocationFor(bool processed) {
    if (auto ficha = carriedOverAllocation(ctx_.dm, entity_, processed)) return ficha;
    const char* name = processed ? "RESTOS A PAGAR PROCESSADO" : "RESTOS A PAGAR NÃO PROCESSADO";
    if (!make_ || !make_(name, processed)) return std::nullopt;
    auto row = ctx_.dm.qraux.OpenOne(
        std::string("SELECT FIRST 1 FICHA FROM DESDIS WHERE EMPRESA=? AND BALCO ='321101' AND ") +
            (processed ? "RPROC='S'" : "(RPROC='N' OR RPROC IS NULL)") + " ORDER BY FICHA",
        {entity_});
    if (!row) return std::nullopt;
    return (*row)[0].asInt();
  }

  // The group's liquidation and payment at the month's end. A processed group the city hall
  // already liquidated beyond the file has its latest liquidation reversed; otherwise its
  // liquidation is the one of 31 December and none is recorded.
  void restate(const GroupRow& row, std::int64_t ficha) {
    Currency valiq = row.VALIQ;
    bool excess = false;
    if (row.processed()) {
      if (auto commitment = carriedOverCommitment(ctx_.dm, ficha, row.group)) {
        excess = excessLiquidation(ctx_.dm, commitment->PKEMP, monthEnd(), valiq);
        if (!excess) valiq = Currency();
      }
    }
    if (run_.month >= 2)
      if (auto commitment = carriedOverCommitment(ctx_.dm, ficha, row.group))
        GERAANULACAO_RP(ctx_, ficha, run_.settings.CONTA, commitment->PKEMP, row.VADEM, valiq,
                        row.VAPAG, run_.MonthEndText, codif_, contad_, excess);
    if (auto commitment = carriedOverCommitment(ctx_.dm, ficha, row.group))
      BAIXAEMPENHO_RP(ctx_, ficha, run_.settings.CONTA, commitment->PKEMP, commitment->CODIF, valiq,
                      row.VAPAG, run_.MonthEndText, contad_, row.group.CATEC);
  }

  text::Date monthEnd() const { return *ParseDate(run_.MonthEndText); }

  BookingContext& ctx_;
  RunContext& run_;
  const CarriedOverAllocationMaker& make_;
  std::int64_t entity_;
  std::int64_t codif_;
  std::int64_t contad_;
};

}  // namespace

void INCORPORA_RESTOS(BookingContext& ctx, RunContext& run, ProgressBar& BAR4,
                      const CarriedOverAllocationMaker& makeAllocation) {
  if (!ctx.entity.known() || isCityHall(ctx.dm, ctx.entity)) return;
  CarriedOverRun(ctx, run, makeAllocation).run(BAR4);
}

}  // namespace incorpora::incorporation
