#include "incorporation/carried_over/carried_over_run.h"

#include <map>
#include <optional>
#include <vector>

#include "app/tdm.h"
#include "common/dates.h"
#include "common/rounding.h"
#include "common/text_helpers.h"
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

// One group of the month and its amounts at the month's end. Whatever the file marks other than
// "S" is not processed, as the city hall reads its allocations' RPROC ('N' or null).
struct GroupRow {
  bool processed;
  CarriedOverGroup group;
  Currency VADEM, VALIQ, VAPAG, VADEM_INICIAL;
};

Currency amount(const dataset::Dataset& rows, const char* field) {
  return RoundToDecimals(2, rows.value(field).asCurrency());
}

// What the group held on 1 January; a file without it (a generator that matched RPROC by
// equality left it out for an allocation without one) gives its amount at the month's end.
Currency initialAmount(const dataset::Dataset& rows) {
  return rows.value("VADEM_INICIAL").isNull() ? amount(rows, "VADEM")
                                              : amount(rows, "VADEM_INICIAL");
}

// The month's rows, those of one group and kind summed into the first: the group has one
// commitment in the kind's allocation, which a second row would rewrite.
std::vector<GroupRow> monthRows(const RunContext& run) {
  dataset::Dataset rows;
  run.files->load(rows, interchange::kCarriedOverFile, "MES_LANC=" + std::to_string(run.month));
  std::vector<GroupRow> out;
  std::map<std::string, std::size_t> seen;  // by kind and group as the books compare them
  for (rows.first(); !rows.eof(); rows.next()) {
    GroupRow row{rows.value("PROCESSADO").asText() == "S",
                 {rows.value("ANO_RESTO").asText(), rows.value("CODLO").asText(),
                  rows.value("CFPRO").asText(), rows.value("CATEC").asText()},
                 amount(rows, "VADEM"),
                 amount(rows, "VALIQ"),
                 amount(rows, "VAPAG"),
                 initialAmount(rows)};
    const std::string key = ComparedKey({row.processed ? "S" : "N", row.group.ANO_RESTO,
                                         row.group.CODLO, row.group.CFPRO, row.group.CATEC});
    auto [it, added] = seen.try_emplace(key, out.size());
    if (added) {
      out.push_back(row);
      continue;
    }
    GroupRow& into = out[it->second];
    into.VADEM += row.VADEM;
    into.VALIQ += row.VALIQ;
    into.VAPAG += row.VAPAG;
    into.VADEM_INICIAL += row.VADEM_INICIAL;
  }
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
      const std::optional<std::int64_t>& ficha = row.processed ? processed : notProcessed;
      if (ficha) restate(row, *ficha);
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
      std::optional<std::int64_t> ficha = allocationFor(row.processed);
      if (!ficha) continue;
      if (!defaults) defaults = carriedOverDefaults(ctx_.dm);
      GERAEMPENHO_RP(ctx_, *ficha, row.group, row.VADEM_INICIAL,
                     row.processed ? row.VADEM : Currency(), lastDayBefore, codif_, *defaults);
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
    if (row.processed) {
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
