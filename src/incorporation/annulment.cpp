/*
 * Annuls, for one commitment (PKEMP), the payment, liquidation and commitment amounts of earlier
 * months before the current month is incorporated. GERAANULACAO parses the date and opens a
 * transaction. It reads the allocation's company and the commitment's DESPES row, then runs the
 * steps in order under an EntityLockGuard. Earlier annulment orders are reopened first. Then come
 * the payment annulment with its order, zeroing of an unpaid first installment, the liquidation
 * annulment and the AN commitment. Last, VADEM is zeroed on AN rows dated later. Refused applies
 * show a box and the run goes on.
 */
#include "incorporation/annulment.h"

#include <optional>
#include <stdexcept>

#include "app/tdm.h"
#include "common/dates.h"
#include "common/rounding.h"
#include "incorporation/annulment_commitment.h"
#include "incorporation/booking_context.h"
#include "incorporation/booking_messages.h"
#include "incorporation/incorporation_datasets.h"
#include "incorporation/lock_guard.h"
#include "incorporation/payment_order.h"
#include "platform/db/transaction.h"

namespace incorpora::incorporation {

namespace {

using dataset::Dataset;
using text::Currency;
using text::Date;

// Only CATEC is taken from this row, for the refusal boxes.
const char* const kClassification =
    "SELECT VINGRUPO,VINCODIGO,CATEGORIA,GRUPO,MODALIDADE,ELEMENTO,DESDOBRO,CATEC,TIPO,ANO_RESTO "
    "FROM DESPES WHERE PKEMP=?";

// Both compare after rounding to cents, so e.g. 0.004 counts as zero and not as positive.
bool positive(Currency value) { return RoundToDecimals(2, value) > Currency(); }
bool isZero(Currency value) { return RoundToDecimals(2, value).isZero(); }

class Annulment {
 public:
  // Bad input throws before any database work: std::stoll rejects a non-numeric FICHA, and an
  // unparsable DATA raises invalid_argument.
  Annulment(BookingContext& ctx, const std::string& ficha, const std::string& conta,
            std::int64_t pkemp, Currency vadem, Currency valiq, Currency vapag,
            const std::string& data, std::int64_t codif, std::int64_t contad)
      : ctx_(ctx),
        ds_(ctx.datasets),
        fichaText_(ficha),
        ficha_(std::stoll(ficha)),
        conta_(conta),
        pkemp_(pkemp),
        vadem_(vadem),
        valiq_(valiq),
        vapag_(vapag),
        codif_(codif),
        contad_(contad) {
    std::optional<Date> date = ParseDate(data);
    if (!date) throw std::invalid_argument("'" + data + "' is not a valid date");
    date_ = *date;
  }

  // prepare must come before run: it sets empresa_, which the payment order uses, and loads
  // cdsDespes, whose PKEMP linkOrder reads.
  void prepare() {
    empresa_ = allocationCompany(ctx_, ficha_);
    ds_.openDespes(pkemp_);
  }

  void run() {
    // Earlier orders are reopened even when there is no payment to annul.
    std::optional<std::int64_t> order = reopenOrders();
    if (positive(vapag_)) annulPayment(order);
    // The existence of a NUMSUB 2 liquidation is checked here and later decides whether
    // annulLiquidation edits or appends.
    bool annulled = ctx_.dm.qrAtualiza
                        .OpenOne(
                            "SELECT PKEMP,NUMSUB,NUMSUBA,SUBEMPENHADO FROM VIEWLIQ WHERE "
                            "NUMSUB=2  AND  PKEMP=?",
                            {pkemp_})
                        .has_value();
    // The unpaid first installment is zeroed only when something was liquidated and nothing was
    // paid.
    if (!isZero(valiq_)) {
      if (isZero(vapag_)) zeroUnpaidInstallment();
      annulLiquidation(annulled);
    }
    annulCommitment();
    // DATAE+0: the date range would join the PKEMPA index and read most of a large DESPES.
    ctx_.dm.qrAtualiza.ExecSQL(
        "UPDATE DESPES SET VADEM=0 WHERE DATAE+0>? AND PKEMPA=? AND TPEM='AN'", {date_, pkemp_});
  }

 private:
  // Reopens the orders of earlier payment annulments; the last is the one to rewrite.
  std::optional<std::int64_t> reopenOrders() {
    // last keeps the final ORDPG returned; with no rows it stays empty and writeOrder receives
    // none.
    std::optional<std::int64_t> last;
    for (db::ResultSet rs =
             ctx_.dm.qraux.Open("SELECT ORDPG FROM SUBORD WHERE PKEMP=? AND NUMSUB=2", {pkemp_});
         rs.next();) {
      last = rs[0].asInt();
      reopenOrder(ctx_, *last);
    }
    return last;
  }

  std::string category() {
    auto row = ctx_.dm.qrAtualiza.OpenOne(kClassification, {pkemp_});
    return row ? (*row)["CATEC"].asText() : std::string();
  }

  void annulPayment(std::optional<std::int64_t> order) {
    Dataset& cds = ds_.cdsDessub;
    ds_.open(cds, "WHERE NUMSUB=2  AND  PKEMP=?", {pkemp_});
    // One NUMSUB 2 row per commitment: it is reused on a re-run, or else created with NUMLIQ 1.
    if (cds.isEmpty()) {
      cds.append();
      cds.setValue("PKEMP", pkemp_);
      cds.setValue("NUMLIQ", 1);
    } else {
      cds.edit();
    }
    std::string catec = category();
    cds.setValue("NUMSUBA", 1);
    cds.setValue("NUMSUB", 2);
    cds.setValue("PARCELA", 2);
    // VADEM and ANULA both hold the negated paid amount; e.g. VAPAG 150.00 writes -150.00.
    cds.setValue("VADEM", -vapag_);
    cds.setValue("ANULA", -vapag_);
    cds.setValue("DATAE", date_);
    cds.setValue("VENCI", date_);
    cds.setValue("VAPAG", 0);
    cds.setValue("PRODU",
                 "Anulação de pagamentos dos meses anterior para incorporação do mes atual!");
    cds.post();
    ds_.MERRO.clear();
    // A refused apply only shows a box; the payment order is still written.
    if (!applyStep(cds, 0))
      ctx_.ui.showMessage(paymentAnnulmentRefused(fichaText_, catec, vapag_, ds_.MERRO));

    std::optional<std::int64_t> written =
        writeOrder(ctx_, order, {codif_, empresa_, date_, -vapag_});
    if (!written) {
      // Without its order the payment annulment stops here; the other annulments go on.
      showOrderRefused(order);
      return;
    }
    // Failures of linkOrder and writeMovements are shown, but the order is still marked
    // afterwards.
    if (!linkOrder(ctx_, *written, ds_.cdsDespes.value("PKEMP").asInt(), 2))
      showOrderRefused(written);
    if (!writeMovements(ctx_, *written, conta_, contad_, date_, -vapag_)) showOrderRefused(written);
    markOrder(ctx_, *written, true, date_);
  }

  void zeroUnpaidInstallment() {
    Dataset& cds = ds_.cdsDessub;
    // Only a first installment with nothing paid is zeroed; if none is found nothing changes.
    ds_.open(cds, "WHERE NUMSUB=1 AND VAPAG=0  AND  PKEMP=?", {pkemp_});
    if (cds.isEmpty()) return;
    cds.edit();
    cds.setValue("VADEM", 0);
    cds.post();
    ds_.MERRO.clear();
    if (!applyStep(cds, 0))
      ctx_.ui.showMessage(installmentZeroingRefused(fichaText_, valiq_, ds_.MERRO));
  }

  void annulLiquidation(bool annulled) {
    Dataset& cds = ds_.CdsLiq;
    ds_.open(cds, "WHERE NUMSUB=2  AND  PKEMP=?", {pkemp_});
    if (annulled && !cds.isEmpty()) {
      cds.edit();
    } else {
      cds.append();
      cds.setValue("PKEMP", pkemp_);
    }
    // SUBEMPENHADO is cleared on the first installments with non-negative VADEM before the
    // liquidation row is applied.
    ctx_.dm.qrAtualiza.ExecSQL(
        "UPDATE viewliq SET SUBEMPENHADO=0 WHERE NUMSUB=1 AND VADEM>=0 AND PKEMP=?", {pkemp_});
    std::string catec = category();
    // The negated, cent-rounded liquidated value is used, e.g. VALIQ 80.256 gives -80.26.
    Currency amount = RoundToDecimals(2, -valiq_);
    cds.setValue("NUMSUBA", 1);
    cds.setValue("NUMSUB", 2);
    cds.setValue("VADEM", amount);
    cds.setValue("ANULA", amount);
    cds.setValue("DATAE", date_);
    cds.setValue("VENCI", date_);
    cds.setValue("VAPAG", 0);
    cds.setValue("PRODU",
                 "Anulação de LIQUIDAÇÃO dos meses anterior para incorporação do mes atual!");
    cds.post();
    ds_.MERRO.clear();
    if (!applyStep(cds, 0))
      ctx_.ui.showMessage(liquidationAnnulmentRefused(fichaText_, catec, valiq_, ds_.MERRO));
  }

  // One "AN" commitment per annulled commitment and month, rewritten on a re-run.
  void annulCommitment() {
    Dataset& cds = ds_.cdsDespes;
    // An AN row of the same date annulling this commitment is reused; without one, -1 is passed
    // and an empty dataset leads to append.
    auto earlier = ctx_.dm.qrAtualiza.OpenOne(
        "SELECT PKEMP FROM DESPES WHERE DATAE=? AND  PKEMPA=? AND TPEM='AN'", {date_, pkemp_});
    ds_.openDespes(earlier ? (*earlier)[0].asInt() : -1);
    if (cds.isEmpty()) {
      cds.append();
      cds.setValue("PKEMPA", pkemp_);
    } else {
      cds.edit();
    }
    fillAnnulmentCommitment(
        ctx_.dm, cds,
        {pkemp_, ficha_, vadem_, codif_, date_,
         "Anulação de empenhos dos meses anterior para incorporação do mes atual!"});
    cds.post();
    // On refusal the box names the annulled commitment's NEMPG, or 0 when its row is not found.
    if (applyStep(cds, -1)) return;
    auto row = ctx_.dm.qrAtualiza.OpenOne("SELECT NEMPG FROM DESPES WHERE PKEMP = ?", {pkemp_});
    ctx_.ui.showMessage(
        commitmentAnnulmentRefused(fichaText_, row ? (*row)[0].asInt() : 0, pkemp_, vadem_));
  }

  void showOrderRefused(std::optional<std::int64_t> order) {
    ctx_.ui.showMessage(orderRefused(order ? std::to_string(*order) : "", vapag_));
  }

  BookingContext& ctx_;
  IncorporationDatasets& ds_;
  std::string fichaText_;
  std::int64_t ficha_;
  std::string conta_;
  std::int64_t pkemp_;
  Currency vadem_, valiq_, vapag_;
  Date date_;
  std::int64_t codif_;
  std::int64_t contad_;
  std::int64_t empresa_ = 0;
};

}  // namespace

void GERAANULACAO(BookingContext& ctx, const std::string& FICHA, const std::string& CONTA,
                  std::int64_t PKEMP, Currency VADEM, Currency VALIQ, Currency VAPAG,
                  const std::string& DATA, std::int64_t CODIF, std::int64_t CONTAD) {
  Annulment annulment(ctx, FICHA, CONTA, PKEMP, VADEM, VALIQ, VAPAG, DATA, CODIF, CONTAD);
  // prepare's reads and every step share one transaction, committed only after the entity lock is
  // restored.
  db::Transaction scope(ctx.dm.Conexao.db());
  annulment.prepare();
  {
    // The entity lock covers only run; restore is called explicitly before the guard leaves scope.
    EntityLockGuard lock(ctx.dm, ctx.EMPRESASTR);
    annulment.run();
    lock.restore();
  }
  scope.commit();
}

}  // namespace incorpora::incorporation
