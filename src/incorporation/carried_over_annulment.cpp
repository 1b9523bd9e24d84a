/*
 * Reverses a carried-over commitment's earlier payment and liquidation on one day, then reduces
 * the commitment itself. GERAANULACAO_RP parses the day and, with the entity's lock lifted, runs
 * Reversals before reduceCarriedOverCommitment, so the reduction comes after the reversals are
 * booked. Reversals first reopens the day's payment orders and remembers the one carrying a
 * negative installment. It then writes a negative DESSUB row for the latest earlier payment and a
 * negative VIEWLIQ row for the latest earlier liquidation. Each reversal rewrites the day's own
 * reversal row when there is one, so reruns on the same day do not stack.
 */
#include "incorporation/carried_over_annulment.h"

#include <optional>
#include <stdexcept>

#include "app/tdm.h"
#include "common/dates.h"
#include "common/rounding.h"
#include "incorporation/booking_context.h"
#include "incorporation/booking_messages.h"
#include "incorporation/carried_over_reduction.h"
#include "incorporation/incorporation_datasets.h"
#include "incorporation/lock_guard.h"
#include "incorporation/payment_order.h"

namespace incorpora::incorporation {

namespace {

using dataset::Dataset;
using text::Currency;
using text::Date;

// Rounded to cents first, so a residue such as 0.004 counts as nothing and triggers no reversal.
bool positive(Currency value) { return RoundToDecimals(2, value) > Currency(); }

// The latest payment or liquidation before the day, the one a reversal takes back.
struct Earlier {
  std::int64_t NUMSUB = 0;
  std::int64_t NUMLIQ = 0;
  Currency amount;
};

class Reversals {
 public:
  Reversals(BookingContext& ctx, std::int64_t ficha, const std::string& conta, std::int64_t pkemp,
            const Date& date, std::int64_t codif, std::int64_t contad)
      : ctx_(ctx),
        ds_(ctx.datasets),
        ficha_(ficha),
        conta_(conta),
        pkemp_(pkemp),
        date_(date),
        codif_(codif),
        contad_(contad) {}

  // The commitment is opened and the day's orders reopened before either reversal. A liquidation
  // is reversed for a positive VALIQ, or when the caller reports an excess liquidation even though
  // VALIQ is zero.
  void run(Currency valiq, Currency vapag, bool excessLiquidation) {
    ds_.openDespes(pkemp_);
    std::optional<std::int64_t> order = reopenOrders();
    if (positive(vapag)) reversePayment(order);
    if (positive(valiq) || excessLiquidation) reverseLiquidation();
  }

 private:
  // Reopens the orders of the day's installments; the order of the day's reversal, when there
  // is one, is the one to rewrite.
  std::optional<std::int64_t> reopenOrders() {
    std::optional<std::int64_t> reversal;
    for (db::ResultSet rs = ctx_.dm.qraux.Open(
             "SELECT ORDPG, DESSUB.VADEM FROM SUBORD INNER JOIN DESSUB ON "
             "DESSUB.PKEMP=SUBORD.PKEMP AND DESSUB.NUMSUB=SUBORD.NUMSUB WHERE SUBORD.PKEMP=? AND "
             "DESSUB.DATAE=? ORDER BY VADEM DESC",
             {pkemp_, date_});
         rs.next();) {
      reopenOrder(ctx_, rs[0].asInt());
      // Rows come by VADEM descending, so when several of the day's installments are negative, the
      // last and most negative one decides which order is reused.
      if (rs[1].asCurrency() < Currency()) reversal = rs[0].asInt();
    }
    return reversal;
  }

  std::optional<Earlier> latest(const std::string& sql) {
    auto row = ctx_.dm.qrAtualiza.OpenOne(sql, {date_, pkemp_});
    if (!row) return std::nullopt;
    // Null numbers read as 0. A row with no positive installment number, or no amount above zero
    // after rounding, means there is nothing to reverse.
    Earlier e{(*row)[0].isNull() ? 0 : (*row)[0].asInt(),
              (*row)[1].isNull() ? 0 : (*row)[1].asInt(),
              RoundToDecimals(2, (*row)[2].asCurrency())};
    if (e.NUMSUB <= 0 || !positive(e.amount)) return std::nullopt;
    return e;
  }

  // The day's reversal row (VADEM<=0, the last by number) edited, or a new one numbered after
  // the commitment's last; its number.
  std::int64_t editOrAppend(Dataset& cds, const std::string& table) {
    // Only the day's rows at or below zero are candidates, so a positive installment of the day is
    // never overwritten.
    ds_.open(cds, "WHERE VADEM <= 0 AND PKEMP = ? AND DATAE = ? ORDER BY NUMSUB", {pkemp_, date_});
    if (!cds.isEmpty()) {
      cds.last();
      cds.edit();
      return cds.value("NUMSUB").asInt();
    }
    auto row = ctx_.dm.qrAtualiza.OpenOne(
        "SELECT COALESCE(MAX(NUMSUB),0) FROM " + table + " WHERE PKEMP=?", {pkemp_});
    cds.append();
    cds.setValue("PKEMP", pkemp_);
    // With no such row, the new one is numbered after the commitment's highest in the given table:
    // a maximum NUMSUB of 4 gives 5, and none gives 1.
    return (*row)[0].asInt() + 1;
  }

  void reversePayment(std::optional<std::int64_t> order) {
    auto paid = latest(
        "SELECT FIRST 1 NUMSUB, NUMLIQ, VAPAG FROM DESSUB WHERE VAPAG>0 AND DATAE<? AND PKEMP=? "
        "ORDER BY DATAE DESC, NUMSUB DESC");
    if (!paid) return;
    Dataset& cds = ds_.cdsDessub;
    std::int64_t number = editOrAppend(cds, "DESSUB");
    // A payment of 150.00 becomes VADEM and ANULA of -150.00, with NUMSUBA pointing back to the
    // installment it takes back.
    const Currency amount = -paid->amount;
    cds.setValue("NUMSUB", number);
    cds.setValue("NUMLIQ", paid->NUMLIQ);
    cds.setValue("NUMSUBA", paid->NUMSUB);
    cds.setValue("PARCELA", number);
    cds.setValue("VADEM", amount);
    cds.setValue("ANULA", amount);
    cds.setValue("DATAE", date_);
    cds.setValue("VENCI", date_);
    cds.setValue("VAPAG", 0);
    // The row taken may be a zeroed payment of an undone month: a reversal is never marked.
    cds.setValue("INCORPORADO", db::Value{});
    cds.setValue("PRODU",
                 "Anulação de pagamentos dos meses anterior para incorporação do mes atual!");
    cds.post();
    // When the reversal is refused, no order is written for it.
    if (!applyStep(cds, 0)) {
      ctx_.ui.showMessage(carriedOverPaymentReversalRefused(std::to_string(ficha_), amount));
      return;
    }
    payReversal(order, number, amount);
  }

  // The reversal's negative order, paid, with its bank movement.
  void payReversal(std::optional<std::int64_t> order, std::int64_t numsub, Currency amount) {
    std::optional<std::int64_t> written =
        writeOrder(ctx_, order, {codif_, allocationCompany(ctx_, ficha_), date_, amount});
    if (!written) {
      ctx_.ui.showMessage(orderRefused(order ? std::to_string(*order) : "", amount));
      return;
    }
    // Bank movements are written only once the order is linked to the installment. The order is
    // marked at the end even when linking or the movements fail.
    bool linked = linkOrder(ctx_, *written, pkemp_, numsub) &&
                  writeMovements(ctx_, *written, conta_, contad_, date_, amount);
    if (!linked) ctx_.ui.showMessage(orderRefused(std::to_string(*written), amount));
    markOrder(ctx_, *written, true, date_);
  }

  // The reversal annuls the liquidation it takes back, so that liquidation never shows more
  // annulled than it holds.
  void reverseLiquidation() {
    auto liquidated = latest(
        "SELECT FIRST 1 NUMSUB, 0, VADEM FROM VIEWLIQ WHERE VADEM>0 AND DATAE<? AND PKEMP=? "
        "ORDER BY DATAE DESC, NUMSUB DESC");
    if (!liquidated) return;
    Dataset& cds = ds_.CdsLiq;
    std::int64_t number = editOrAppend(cds, "VIEWLIQ");
    const Currency amount = -liquidated->amount;
    cds.setValue("NUMSUB", number);
    cds.setValue("NUMSUBA", liquidated->NUMSUB);
    cds.setValue("VADEM", amount);
    cds.setValue("ANULA", amount);
    cds.setValue("SUBEMPENHADO", 0);
    cds.setValue("DATAE", date_);
    cds.setValue("VENCI", date_);
    cds.setValue("VAPAG", 0);
    cds.setValue("PRODU",
                 "Anulação de LIQUIDAÇÃO dos meses anterior para incorporação do mes atual!");
    cds.post();
    if (!applyStep(cds, -1))
      ctx_.ui.showMessage(carriedOverLiquidationReversalRefused(std::to_string(ficha_), amount));
  }

  BookingContext& ctx_;
  IncorporationDatasets& ds_;
  std::int64_t ficha_;
  std::string conta_;
  std::int64_t pkemp_;
  Date date_;
  std::int64_t codif_;
  std::int64_t contad_;
};

}  // namespace

void GERAANULACAO_RP(BookingContext& ctx, std::int64_t FICHA, const std::string& CONTA,
                     std::int64_t PKEMP, Currency VADEM, Currency VALIQ, Currency VAPAG,
                     const std::string& DATA, std::int64_t CODIF, std::int64_t CONTAD,
                     bool excessLiquidation) {
  std::optional<Date> date = ParseDate(DATA);
  // A bad DATA throws before anything is booked or the lock is touched.
  if (!date) throw std::invalid_argument("'" + DATA + "' is not a valid date");
  Reversals reversals(ctx, FICHA, CONTA, PKEMP, *date, CODIF, CONTAD);
  BookWithEntityUnlocked(ctx.dm, ctx.EMPRESASTR, [&] {
    reversals.run(VALIQ, VAPAG, excessLiquidation);
    reduceCarriedOverCommitment(ctx, FICHA, PKEMP, VADEM, DATA, CODIF);
  });
}

}  // namespace incorpora::incorporation
