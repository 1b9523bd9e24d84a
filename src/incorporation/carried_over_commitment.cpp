/*
 * Writes one carried-over commitment for a group of an allocation on a given day, with an optional
 * first liquidation. GERAEMPENHO_RP builds GroupCommitment, whose constructor rounds the amounts
 * and parses the date, then runs it with the entity's lock lifted. run first frees the group's
 * commitment of an earlier run on that day and edits it instead of adding a second one. fill then
 * sets the fields and write applies the row and stores the group's classification. Last,
 * writeLiquidation books installment 1 when the liquidated amount is positive.
 */
#include "incorporation/carried_over_commitment.h"

#include <optional>
#include <stdexcept>

#include "app/tdm.h"
#include "common/dates.h"
#include "common/rounding.h"
#include "incorporation/booking_context.h"
#include "incorporation/booking_messages.h"
#include "incorporation/commitment_facts.h"
#include "incorporation/incorporation_datasets.h"
#include "incorporation/lock_guard.h"
#include "incorporation/payment_order.h"

namespace incorpora::incorporation {

namespace {

using dataset::Dataset;
using text::Currency;
using text::Date;

bool positive(Currency value) { return RoundToDecimals(2, value) > Currency(); }

class GroupCommitment {
 public:
  GroupCommitment(BookingContext& ctx, std::int64_t ficha, const CarriedOverGroup& group,
                  Currency empenhado, Currency liquidado, const std::string& data,
                  std::int64_t codif, const CarriedOverGroups& groups)
      : ctx_(ctx),
        ds_(ctx.datasets),
        ficha_(ficha),
        group_(group),
        empenhado_(RoundToDecimals(2, empenhado)),
        liquidado_(RoundToDecimals(2, liquidado)),
        codif_(codif),
        groups_(groups) {
    std::optional<Date> date = ParseDate(data);
    if (!date) throw std::invalid_argument("'" + data + "' is not a valid date");
    date_ = *date;
    // An empty year takes the date's year, so DATA "31/12/2023" gives ANO_RESTO "2023", which is
    // part of the key that freeEarlierRun matches.
    if (group_.ANO_RESTO.empty()) group_.ANO_RESTO = std::to_string(date_.year);
  }

  void run() {
    std::optional<std::int64_t> existing = freeEarlierRun();
    // A zero or negative amount stops here, after the earlier commitment's orders were reopened
    // and its EMPORD links removed, so nothing is written for the group.
    if (!positive(empenhado_)) return;
    ds_.openDespes(existing.value_or(-1));
    Dataset& cds = ds_.cdsDespes;
    // Editing the earlier commitment keeps its PKEMP, so a rerun on the same day rewrites the
    // commitment rather than duplicating it.
    if (existing && !cds.isEmpty()) {
      found_ = existing;
      cds.edit();
    } else {
      cds.append();
    }
    fill(cds);
    if (!write(cds)) return;
    if (positive(liquidado_)) writeLiquidation();
  }

 private:
  db::Params groupKey() const {
    return {ficha_, group_.ANO_RESTO, group_.CATEC, group_.CFPRO, group_.CODLO, date_};
  }

  // The group's commitment of an earlier run on the same day, its orders reopened and unlinked.
  std::optional<std::int64_t> freeEarlierRun() {
    // Every EX commitment of the allocation on that day is marked 'P', and a zero NEMPG is raised
    // to 1. The group's own commitments are then looked up by that mark.
    ctx_.dm.qrAtualiza.ExecSQL(
        "UPDATE DESPES SET INCORPORADO='P',NEMPG= CASE WHEN NEMPG=0 THEN 1 ELSE NEMPG END  WHERE "
        "FICHA=? AND TPEM='EX'  AND DATAE=?",
        {ficha_, date_});
    std::optional<std::int64_t> first;
    for (db::ResultSet rs = ctx_.dm.qrAtualiza.Open(
             "SELECT PKEMP FROM DESPES WHERE FICHA=? AND ANO_RESTO=? AND CATEC_ANT=? AND "
             "CFPRO_ANT=? AND CODLO_ANT=?  AND DATAE=? AND INCORPORADO='P' ORDER BY PKEMP",
             groupKey());
         rs.next();) {
      std::int64_t pkemp = rs[0].asInt();
      // Only the lowest PKEMP is returned for editing, but the orders of every matching commitment
      // are reopened.
      if (!first) first = pkemp;
      for (const char* links :
           {"SELECT ORDPG FROM EMPORD WHERE PKEMP=?", "SELECT ORDPG FROM SUBORD WHERE PKEMP=?"})
        for (db::ResultSet orders = ctx_.dm.qraux.Open(links, {pkemp}); orders.next();)
          reopenOrder(ctx_, orders[0].asInt());
      ctx_.dm.qraux.ExecSQL("DELETE FROM EMPORD WHERE PKEMP=?", {pkemp});
    }
    return first;
  }

  void fill(Dataset& cds) {
    Dataset& allocation = ds_.cdsDesDis;
    ds_.open(allocation, "WHERE FICHA = ?", {ficha_});
    // Without the allocation row only a message is shown. The commitment is still filled and
    // written, without TIPO or the ties, and satua_ keeps its default.
    if (allocation.isEmpty()) {
      ctx_.ui.showMessage(extraAllocationMissing(std::to_string(ficha_)));
    } else {
      cds.setValue("INCORPORADO", "P");
      cds.setValue("VINGRUPO", groups_.VINGRUPO);
      cds.setValue("VINCODIGO", groups_.VINCODIGO);
      cds.setValue("EVGRUPO", "001");
      cds.setValue("EVCODIGO", "001");
      cds.setValue("SUBEMPENHADO", 0);
      cds.setValue("TIPO", allocation.value("TIPO"));
      satua_ = allocation.value("SATUA").asCurrency();
    }
    cds.setValue("FASE", "3");
    cds.setValue("FICHA", ficha_);
    // The suite's other modules read a carried-over commitment's balance from SALDOSUB.
    cds.setValue("VADEM", empenhado_);
    cds.setValue("SALDOSUB", empenhado_);
    cds.setValue("SATUA", 0);
    cds.setValue("ANULA", 0);
    cds.setValue("VAPAG", 0);
    cds.setValue("TPEM", "EX");
    if (cds.value("SUBEM").isNull()) cds.setValue("SUBEM", "0");
    cds.setValue("CODIF", codif_);
    cds.setValue("DATAE", date_);
    cds.setValue("VENCI", date_);
    cds.setValue("DTLIQ", nullptr);
    cds.setValue("LICIT", "DISPENSA");
    cds.setValue("PRODU", "Incorporação Inicial dos RP! " + ctx_.label);
  }

  // The commitment, then its group's classification (columns the form's select leaves out).
  bool write(Dataset& cds) {
    cds.post();
    ds_.MERRO.clear();
    // A refusal stops the run, so no liquidation is written and pkemp_ stays 0.
    if (!applyStep(cds, 0)) {
      ctx_.ui.showMessage(
          commitmentRefused(std::to_string(ficha_), satua_, empenhado_, std::string()));
      return false;
    }
    pkemp_ = cds.value("PKEMP").asInt();
    ctx_.dm.qrAtualiza.ExecSQL(
        "UPDATE DESPES SET ANO_RESTO=?, CODLO_ANT=?, CFPRO_ANT=?, CATEC_ANT=?, FRG=? WHERE "
        "PKEMP=?",
        {group_.ANO_RESTO, group_.CODLO, group_.CFPRO, group_.CATEC, groups_.FONGRUPO, pkemp_});
    return true;
  }

  void writeLiquidation() {
    Dataset& cds = ds_.CdsLiq;
    // The liquidation is always installment 1, so a rerun edits the same row.
    ds_.open(cds, "WHERE PKEMP = ? AND NUMSUB = 1", {pkemp_});
    cds.isEmpty() ? cds.append() : cds.edit();
    cds.setValue("PKEMP", pkemp_);
    cds.setValue("INCORPORADO", "S");
    cds.setValue("NUMSUB", 1);
    // The description is copied from the commitment just written.
    cds.setValue("PRODU", ds_.cdsDespes.value("PRODU"));
    cds.setValue("DATAE", date_);
    cds.setValue("VENCI", date_);
    cds.setValue("DTPAG", date_);
    cds.setValue("VADEM", liquidado_);
    cds.setValue("VAPAG", 0);
    cds.post();
    ds_.MERRO.clear();
    if (applyStep(cds, 0)) return;
    ctx_.ui.showMessage(
        liquidationRefused(commitmentFacts(ctx_, std::to_string(ficha_), found_.value_or(0)),
                           liquidado_, std::string()));
  }

  BookingContext& ctx_;
  IncorporationDatasets& ds_;
  std::int64_t ficha_;
  CarriedOverGroup group_;
  Currency empenhado_, liquidado_;
  Date date_;
  std::int64_t codif_;
  CarriedOverGroups groups_;
  Currency satua_;
  std::optional<std::int64_t> found_;  // the group's commitment of an earlier run, edited
  std::int64_t pkemp_ = 0;
};

}  // namespace

void GERAEMPENHO_RP(BookingContext& ctx, std::int64_t FICHA, const CarriedOverGroup& group,
                    Currency EMPENHADO, Currency LIQUIDADO, const std::string& DATA,
                    std::int64_t CODIF, const CarriedOverGroups& groups) {
  GroupCommitment booking(ctx, FICHA, group, EMPENHADO, LIQUIDADO, DATA, CODIF, groups);
  BookWithEntityUnlocked(ctx.dm, ctx.EMPRESASTR, [&] { booking.run(); });
}

}  // namespace incorpora::incorporation
