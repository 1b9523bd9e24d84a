/*
 * Books, for one carried-over commitment (PKEMP) and one day, a liquidation, an installment and a
 * payment order, rewriting the rows an earlier run left on that day rather than adding more.
 * BAIXAEMPENHO_RP builds a MonthMovement, which parses the date and rounds both amounts to cents,
 * and calls its run inside BookWithEntityUnlocked. run reopens the day's orders first, then writes
 * the liquidation, the installment pointing at it, the order, its link and its movements. It stops
 * when nothing was paid or when the installment or the order is refused.
 */
#include "incorporation/carried_over_payment.h"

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

// Compares after rounding to cents, so 0.004 counts as zero and -0.01 as not positive.
bool positive(Currency value) { return RoundToDecimals(2, value) > Currency(); }

class MonthMovement {
 public:
  MonthMovement(BookingContext& ctx, std::int64_t ficha, const std::string& conta,
                std::int64_t pkemp, std::int64_t codif, Currency liquidado, Currency pago,
                const std::string& data, std::int64_t contad, const std::string& catec)
      : ctx_(ctx),
        ds_(ctx.datasets),
        ficha_(ficha),
        conta_(conta),
        pkemp_(pkemp),
        codif_(codif),
        liquidado_(RoundToDecimals(2, liquidado)),
        pago_(RoundToDecimals(2, pago)),
        dataText_(data),
        contad_(contad),
        catec_(catec) {
    std::optional<Date> date = ParseDate(data);
    if (!date) throw std::invalid_argument("'" + data + "' is not a valid date");
    date_ = *date;
  }

  void run() {
    ds_.openDespes(pkemp_);
    // Runs before any write: the last order reopened here is passed to writeOrder as the existing
    // order to rewrite instead of creating one.
    std::optional<std::int64_t> existing = reopenOrders();
    std::optional<std::int64_t> liquidation = writeLiquidation();
    // A liquidation is written even when nothing was paid; the installment and order need a
    // positive payment.
    if (!positive(pago_)) return;
    std::optional<std::int64_t> installment = writeInstallment(liquidation);
    if (!installment) return;
    std::optional<std::int64_t> order =
        writeOrder(ctx_, existing, {codif_, allocationCompany(ctx_, ficha_), date_, pago_});
    if (!order) {
      ctx_.ui.showMessage(orderRefused(existing ? std::to_string(*existing) : "", pago_));
      return;
    }
    // The && skips the movements when the link is refused; either refusal shows the message, and
    // markOrder runs regardless.
    bool written = linkOrder(ctx_, *order, pkemp_, *installment) &&
                   writeMovements(ctx_, *order, conta_, contad_, date_, pago_);
    if (!written) ctx_.ui.showMessage(orderRefused(std::to_string(*order), pago_));
    markOrder(ctx_, *order, true, date_);
  }

 private:
  // Reopens the orders of this day's installments; the last is the one to rewrite.
  std::optional<std::int64_t> reopenOrders() {
    std::optional<std::int64_t> last;
    for (db::ResultSet rs = ctx_.dm.qraux.Open(
             "SELECT ORDPG FROM SUBORD INNER JOIN DESSUB ON DESSUB.PKEMP=SUBORD.PKEMP AND "
             "DESSUB.VADEM>=0 AND DESSUB.NUMSUB=SUBORD.NUMSUB WHERE SUBORD.PKEMP=? AND "
             "DESSUB.DATAE=?",
             {pkemp_, date_});
         rs.next();) {
      last = rs[0].asInt();
      reopenOrder(ctx_, *last);
    }
    return last;
  }

  std::int64_t next(const std::string& table) {
    auto row = ctx_.dm.qrAtualiza.OpenOne(
        "SELECT COALESCE(MAX(NUMSUB),0) FROM " + table + " WHERE PKEMP=?", {pkemp_});
    // Numbers per commitment: NUMSUBs 1, 2 and 3 give 4, and a commitment with none gives 1
    // through COALESCE.
    return (row ? (*row)[0].asInt() : 0) + 1;
  }

  // This day's row of `cds` edited, or a new one numbered after the last; its number.
  std::int64_t editOrAppend(Dataset& cds, const std::string& table) {
    // Same filter writeLiquidation uses: a row of this commitment dated this day with non-negative
    // VADEM is edited, so re-running a day does not add a second row.
    ds_.open(cds, "WHERE VADEM >= 0 AND PKEMP = ? AND DATAE = ?", {pkemp_, date_});
    if (cds.isEmpty()) {
      // The number is read before append, from `table`, which for the liquidation dataset is
      // VIEWLIQ.
      std::int64_t number = next(table);
      cds.append();
      return number;
    }
    cds.edit();
    return cds.value("NUMSUB").asInt();
  }

  // The day's liquidation; a re-run that no longer liquidates sets it to 0. Its number, or the
  // commitment's last liquidation's when none is written.
  std::optional<std::int64_t> writeLiquidation() {
    Dataset& cds = ds_.CdsLiq;
    ds_.open(cds, "WHERE VADEM >= 0 AND PKEMP = ? AND DATAE = ?", {pkemp_, date_});
    // Nothing liquidated and no row to zero: the installment is linked to the commitment's
    // highest-numbered liquidation, or to none.
    if (!positive(liquidado_) && cds.isEmpty()) return lastLiquidation();
    std::int64_t number = editOrAppend(cds, "VIEWLIQ");
    setDay(cds, number, "LIQUIDAÇÃO: Incorporação de RP");
    cds.setValue("DTPAG", date_);
    // A re-run whose amount rounds to zero or less keeps the row, with VADEM 0, rather than
    // deleting it.
    cds.setValue("VADEM", positive(liquidado_) ? liquidado_ : Currency());
    cds.setValue("ANULA", 0);
    cds.post();
    ds_.MERRO.clear();
    // A refused apply still falls back to lastLiquidation, so the installment can be written.
    if (applyStep(cds, 0)) return number;
    ctx_.ui.showMessage(liquidationRefused(facts(), liquidado_, std::string()));
    return lastLiquidation();
  }

  std::optional<std::int64_t> lastLiquidation() {
    auto row = ctx_.dm.qrAtualiza.OpenOne(
        "SELECT MAX(NUMSUB) FROM VIEWLIQ WHERE VADEM>=0 AND PKEMP=?", {pkemp_});
    // MAX over no rows yields one NULL row, hence the null check besides the empty result.
    if (!row || (*row)[0].isNull()) return std::nullopt;
    return (*row)[0].asInt();
  }

  std::optional<std::int64_t> writeInstallment(std::optional<std::int64_t> liquidation) {
    Dataset& cds = ds_.cdsDessub;
    std::int64_t number = editOrAppend(cds, "DESSUB");
    setDay(cds, number, "Incorporação de RP");
    // NUMLIQ is NULL when there is neither a liquidation of the day nor an earlier one.
    cds.setValue("NUMLIQ", liquidation ? db::Value(*liquidation) : db::Value(nullptr));
    cds.setValue("PARCELA", number);
    cds.setValue("VADEM", pago_);
    cds.post();
    ds_.MERRO.clear();
    if (applyStep(cds, 0)) return number;
    ctx_.ui.showMessage(installmentRefused(facts(), liquidado_, pago_, std::string()));
    ctx_.ui.showMessage(commitmentNotBooked(std::to_string(ficha_), dataText_, catec_, pago_));
    return std::nullopt;
  }

  void setDay(Dataset& cds, std::int64_t number, const char* produ) {
    cds.setValue("PKEMP", pkemp_);
    cds.setValue("INCORPORADO", "S");
    cds.setValue("NUMSUB", number);
    cds.setValue("PRODU", produ);
    cds.setValue("DATAE", date_);
    cds.setValue("VENCI", date_);
    cds.setValue("VAPAG", 0);
  }

  CommitmentFacts facts() { return commitmentFacts(ctx_, std::to_string(ficha_), pkemp_); }

  BookingContext& ctx_;
  IncorporationDatasets& ds_;
  std::int64_t ficha_;
  std::string conta_;
  std::int64_t pkemp_;
  std::int64_t codif_;
  Currency liquidado_, pago_;
  Date date_;
  std::string dataText_;
  std::int64_t contad_;
  std::string catec_;
};

}  // namespace

void BAIXAEMPENHO_RP(BookingContext& ctx, std::int64_t FICHA, const std::string& CONTA,
                     std::int64_t PKEMP, std::int64_t CODIF, Currency LIQUIDADO, Currency PAGO,
                     const std::string& DATA, std::int64_t CONTAD, const std::string& CATEC) {
  MonthMovement booking(ctx, FICHA, CONTA, PKEMP, CODIF, LIQUIDADO, PAGO, DATA, CONTAD, CATEC);
  // run executes inside the callback, so every query and write happens within
  // BookWithEntityUnlocked's call.
  BookWithEntityUnlocked(ctx.dm, ctx.EMPRESASTR, [&] { booking.run(); });
}

}  // namespace incorpora::incorporation
