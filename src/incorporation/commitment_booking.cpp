#include "incorporation/commitment_booking.h"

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

// Characters of a dotted category (1-based, as the classification columns are cut from it).
std::string part(const std::string& catec, std::size_t from, std::size_t count) {
  return from - 1 < catec.size() ? catec.substr(from - 1, count) : std::string();
}

bool isZero(Currency value) { return RoundToDecimals(2, value).isZero(); }

class CommitmentBooking {
 public:
  CommitmentBooking(BookingContext& ctx, const std::string& tpem, const std::string& ficha,
                    const std::string& conta, Currency empenhado, Currency liquidado, Currency pago,
                    const std::string& data, std::int64_t codif, std::int64_t contad,
                    const std::string& catec)
      : ctx_(ctx),
        ds_(ctx.datasets),
        tpem_(tpem),
        fichaText_(ficha),
        ficha_(std::stoll(ficha)),
        conta_(conta),
        empenhado_(empenhado),
        liquidado_(liquidado),
        pago_(pago),
        dataText_(data),
        codif_(codif),
        contad_(contad),
        catec_(catec) {
    std::optional<Date> date = ParseDate(data);
    if (!date) throw std::invalid_argument("'" + data + "' is not a valid date");
    date_ = *date;
  }

  void run() {
    empresa_ = allocationCompany(ctx_, ficha_);
    if (tpem_ == "EX") empenhado_ = liquidado_ = pago_;
    std::optional<std::int64_t> existing = freeEarlierRun();
    if (!startCommitment(existing)) return;
    fillCommitment();
    zeroFirstInstallmentAndLiquidation();
    if (pago_ < Currency()) findReversed();
    if (!writeCommitment()) return;
    writeLiquidation();
    if (!writeInstallment()) return;
    std::optional<std::int64_t> order =
        writeOrder(ctx_, existingOrder_, {codif_, empresa_, date_, pago_});
    if (!order) {
      ctx_.ui.showMessage(
          orderRefused(existingOrder_ ? std::to_string(*existingOrder_) : "", pago_));
      return;
    }
    std::int64_t holder = reversed_ ? *reversed_ : pkemp_;
    if (!linkOrder(ctx_, *order, holder, installment_)) showOrderRefused(*order);
    if (!writeMovements(ctx_, *order, conta_, contad_, date_, pago_)) showOrderRefused(*order);
    markOrder(ctx_, *order, !isZero(pago_), date_);
  }

 private:
  bool budget() const { return tpem_ == "OR"; }

  db::Params monthKey() const {
    db::Params p{ficha_, tpem_, date_};
    if (budget()) p.push_back(catec_);
    return p;
  }

  // Frees the rows an earlier run of this month left: its orders reopened, its whole-commitment
  // order links removed. Returns that run's commitment.
  std::optional<std::int64_t> freeEarlierRun() {
    const std::string category = budget() ? "  AND CATEC=?" : " ";
    ctx_.dm.qrAtualiza.ExecSQL(
        "UPDATE DESPES SET INCORPORADO='P' WHERE FICHA=? AND TPEM=?  AND DTPAG=?" + category,
        monthKey());
    std::optional<std::int64_t> first;
    for (db::ResultSet rs = ctx_.dm.qrAtualiza.Open(
             "SELECT PKEMP FROM DESPES WHERE FICHA=? AND TPEM=?  AND INCORPORADO='P' AND "
             "DATAE=?" +
                 category,
             monthKey());
         rs.next();) {
      std::int64_t pkemp = rs[0].asInt();
      if (!first) first = pkemp;
      freeOrders(pkemp);
    }
    return first;
  }

  void freeOrders(std::int64_t pkemp) {
    bool linked = false;
    for (db::ResultSet rs = ctx_.dm.qraux.Open("SELECT ORDPG FROM EMPORD WHERE PKEMP=?", {pkemp});
         rs.next(); linked = true)
      reopenOrder(ctx_, rs[0].asInt());
    if (linked)
      ctx_.dm.qrAtualiza.ExecSQL(budget() ? "DELETE FROM EMPORD WHERE PKEMP=? AND NUMSUB=1"
                                          : "DELETE FROM EMPORD WHERE PKEMP=?",
                                 {pkemp});
    for (db::ResultSet rs =
             ctx_.dm.qraux.Open("SELECT ORDPG FROM SUBORD WHERE PKEMP=? AND NUMSUB=1", {pkemp});
         rs.next();)
      reopenOrder(ctx_, rs[0].asInt());
  }

  // Edits this month's commitment, or starts a new one unless there is nothing to commit.
  bool startCommitment(std::optional<std::int64_t> existing) {
    Dataset& cds = ds_.cdsDespes;
    if (existing) {
      ds_.openDespes(*existing);
      if (!cds.isEmpty()) {
        cds.edit();
        found_ = cds.value("PKEMP").asInt();
        pkemp_ = *found_;
        auto link =
            ctx_.dm.qrAtualiza.OpenOne("SELECT * FROM SUBORD WHERE PKEMP=? AND NUMSUB=1", {pkemp_});
        if (link) existingOrder_ = (*link)["ORDPG"].asInt();
        return true;
      }
    }
    if (isZero(empenhado_)) return false;
    ds_.openDespes(-1);
    cds.append();
    return true;
  }

  void fillCommitment() {
    Dataset& cds = ds_.cdsDespes;
    Dataset& allocation = ds_.cdsDesDis;
    ds_.open(allocation, "WHERE FICHA = ?", {ficha_});
    if (!allocation.isEmpty()) {
      satua_ = allocation.value("SATUA").asCurrency();
      if (budget()) {
        cds.setValue("CATEGORIA", part(catec_, 1, 1));
        cds.setValue("GRUPO", part(catec_, 3, 1));
        cds.setValue("MODALIDADE", part(catec_, 5, 2));
        cds.setValue("ELEMENTO", part(catec_, 8, 2));
        cds.setValue("DESDOBRO", part(catec_, 11, 2));
      }
      cds.setValue("INCORPORADO", "P");
      cds.setValue("VINCODIGO", allocation.value("VINCODIGO"));
      cds.setValue("VINGRUPO", allocation.value("VINGRUPO"));
      cds.setValue("EVGRUPO", "001");
      cds.setValue("EVCODIGO", "001");
      cds.setValue("LICIT", "DISPENSA");
      cds.setValue("TIPO", allocation.value("TIPO"));
    } else {
      ctx_.ui.showMessage(extraAllocationMissing(fichaText_));
    }
    cds.setValue("FASE", "3");
    cds.setValue("FICHA", ficha_);
    cds.setValue("VADEM", empenhado_);
  }

  // An installment's DTPAG follows its order's state (the database keeps it): written here it
  // would date an unpaid installment on a re-run only.
  void zeroFirst(Dataset& cds, bool writePaymentDate) {
    ds_.open(cds, "WHERE PKEMP = ? AND NUMSUB = 1", {pkemp_});
    if (cds.isEmpty()) return;
    cds.edit();
    cds.setValue("PKEMP", pkemp_);
    cds.setValue("NUMSUB", 1);
    cds.setValue("PRODU", ds_.cdsDespes.value("PRODU"));
    cds.setValue("DATAE", date_);
    cds.setValue("VENCI", date_);
    if (writePaymentDate) cds.setValue("DTPAG", date_);
    cds.setValue("VADEM", 0);
    cds.setValue("VAPAG", 0);
    cds.post();
    cds.applyUpdates(0);
  }

  void zeroFirstInstallmentAndLiquidation() {
    zeroFirst(ds_.cdsDessub, false);
    zeroFirst(ds_.CdsLiq, true);
  }

  // The commitment whose payments a negative amount reverses: the latest other one of the
  // allocation (and element) that paid more than the reversal.
  void findReversed() {
    Currency amount = RoundToDecimals(2, -pago_);
    std::optional<db::Row> row =
        budget() ? ctx_.dm.qrAtualiza.OpenOne(
                       "SELECT PKEMP FROM DESPES WHERE FICHA=? AND ELEMENTO=? AND DESDOBRO=? AND "
                       "VAPAG>? AND PKEMP<>? ORDER BY PKEMP DESC",
                       {ficha_, part(catec_, 8, 2), part(catec_, 11, 2), amount, pkemp_})
                 : ctx_.dm.qrAtualiza.OpenOne(
                       "SELECT PKEMP FROM DESPES WHERE FICHA=? AND VAPAG>? AND PKEMP<>? ORDER BY "
                       "PKEMP DESC",
                       {ficha_, amount, pkemp_});
    if (!row) return;
    reversed_ = (*row)[0].asInt();
    // A reversal booked earlier this month is found again by its installment on the reversed
    // commitment, and its order is reopened like the others.
    auto earlier = ctx_.dm.qrAtualiza.OpenOne(
        "SELECT S.NUMSUB, L.ORDPG FROM DESSUB S LEFT JOIN SUBORD L ON L.PKEMP = S.PKEMP AND "
        "L.NUMSUB = S.NUMSUB WHERE S.PKEMP=? AND S.NUMSUBA=1 AND S.INCORPORADO='S' AND S.DATAE=?",
        {*reversed_, date_});
    if (earlier && !(*earlier)["ORDPG"].isNull()) {
      existingOrder_ = (*earlier)["ORDPG"].asInt();
      reopenOrder(ctx_, *existingOrder_);
    }
  }

  bool writeCommitment() {
    Dataset& cds = ds_.cdsDespes;
    cds.setValue("ANULA", 0);
    if (reversed_) cds.setValue("PKEMPA", *reversed_);
    cds.setValue("VAPAG", pago_);
    cds.setValue("TPEM", tpem_);
    if (!found_) cds.setValue("SUBEM", 0);
    cds.setValue("CODIF", codif_);
    cds.setValue("DATAE", date_);
    cds.setValue("VENCI", date_);
    cds.setValue("DTLIQ", nullptr);
    cds.setValue("LICIT", "DISPENSA");
    cds.setValue("PRODU", "Incorporação dos empenhos no mes!" + ctx_.label);
    cds.post();
    ds_.MERRO.clear();
    if (!applyStep(cds, 0)) {
      ctx_.ui.showMessage(commitmentRefused(fichaText_, satua_, empenhado_, ds_.MERRO));
      return false;
    }
    pkemp_ = cds.value("PKEMP").asInt();
    return true;
  }

  // The rows of a reversal are booked on the reversed commitment as annulments of its first
  // liquidation and installment, numbered after its own, and found again on a re-run.
  void openReversalRow(Dataset& cds) {
    ds_.open(cds, "WHERE PKEMP = ? AND NUMSUBA = 1 AND INCORPORADO = 'S' AND DATAE = ?",
             {*reversed_, date_});
  }

  std::int64_t nextNumber(const std::string& table) {
    auto row = ctx_.dm.qrAtualiza.OpenOne(
        "SELECT COALESCE(MAX(NUMSUB),0) NUMSUB FROM " + table + " WHERE PKEMP=?", {*reversed_});
    return (row ? (*row)[0].asInt() : 0) + 1;
  }

  // Edits the row the dataset stands on, or appends one; returns the row's number when it
  // had one.
  std::optional<std::int64_t> editOrAppend(Dataset& cds, bool found) {
    if (!found) {
      cds.append();
      return std::nullopt;
    }
    cds.edit();
    return cds.value("NUMSUB").asInt();
  }

  void writeLiquidation() {
    Dataset& cds = ds_.CdsLiq;
    if (reversed_) {
      openReversalRow(cds);
    } else {
      ds_.open(cds, "WHERE PKEMP = ? AND NUMSUB = 1", {pkemp_});
    }
    std::optional<std::int64_t> number = editOrAppend(cds, !cds.isEmpty());
    liquidation_ = 1;
    if (reversed_) {
      cds.setValue("PKEMP", *reversed_);
      cds.setValue("NUMSUBA", 1);
      cds.setValue("ANULA", liquidado_);
      liquidation_ = number ? *number : nextNumber("VIEWLIQ");
    } else {
      cds.setValue("PKEMP", pkemp_);
    }
    cds.setValue("INCORPORADO", "S");
    cds.setValue("NUMSUB", liquidation_);
    cds.setValue("PRODU", ds_.cdsDespes.value("PRODU"));
    cds.setValue("DATAE", date_);
    cds.setValue("VENCI", date_);
    cds.setValue("DTPAG", date_);
    cds.setValue("VADEM", liquidado_);
    cds.setValue("VAPAG", 0);
    cds.post();
    ds_.MERRO.clear();
    if (!applyStep(cds, 0)) ctx_.ui.showMessage(liquidationRefused(facts(), liquidado_, ds_.MERRO));
  }

  bool writeInstallment() {
    Dataset& cds = ds_.cdsDessub;
    bool found;
    if (reversed_) {
      openReversalRow(cds);
      found = !cds.isEmpty();
    } else {
      found = cds.locate("PKEMP;NUMSUB", {pkemp_, 1});
    }
    std::optional<std::int64_t> number = editOrAppend(cds, found);
    installment_ = 1;
    if (reversed_) {
      cds.setValue("PKEMP", *reversed_);
      cds.setValue("NUMSUBA", 1);
      cds.setValue("ANULA", pago_);
      installment_ = number ? *number : nextNumber("DESSUB");
    } else {
      cds.setValue("PKEMP", pkemp_);
    }
    cds.setValue("NUMLIQ", liquidation_);
    cds.setValue("PARCELA", 1);
    cds.setValue("INCORPORADO", "S");
    cds.setValue("NUMSUB", installment_);
    cds.setValue("PRODU", ds_.cdsDespes.value("PRODU"));
    cds.setValue("DATAE", date_);
    cds.setValue("VENCI", date_);
    cds.setValue("VADEM", pago_);
    cds.setValue("VAPAG", 0);
    cds.post();
    ds_.MERRO.clear();
    if (applyStep(cds, 0)) return true;
    ctx_.ui.showMessage(installmentRefused(facts(), liquidado_, pago_, ds_.MERRO));
    ctx_.ui.showMessage(commitmentNotBooked(fichaText_, dataText_, catec_, pago_));
    return false;
  }

  // The commitment found at the start, as the messages name it.
  CommitmentFacts facts() { return commitmentFacts(ctx_, fichaText_, found_.value_or(0)); }

  void showOrderRefused(std::int64_t order) {
    ctx_.ui.showMessage(orderRefused(std::to_string(order), pago_));
  }

  BookingContext& ctx_;
  IncorporationDatasets& ds_;
  std::string tpem_;
  std::string fichaText_;
  std::int64_t ficha_;
  std::string conta_;
  Currency empenhado_, liquidado_, pago_;
  std::string dataText_;
  Date date_;
  std::int64_t codif_;
  std::int64_t contad_;
  std::string catec_;

  std::int64_t empresa_ = 0;
  std::optional<std::int64_t> found_;  // this month's commitment of an earlier run
  std::int64_t pkemp_ = 0;
  std::optional<std::int64_t> existingOrder_;
  std::optional<std::int64_t> reversed_;
  Currency satua_;
  std::int64_t liquidation_ = 1;
  std::int64_t installment_ = 1;
};

}  // namespace

void GERAEMPENHOBAIXA(BookingContext& ctx, const std::string& TPEM, const std::string& FICHA,
                      const std::string& CONTA, Currency EMPENHADO, Currency LIQUIDADO,
                      Currency PAGO, const std::string& DATA, std::int64_t CODIF,
                      std::int64_t CONTAD, const std::string& CATEC) {
  CommitmentBooking booking(ctx, TPEM, FICHA, CONTA, EMPENHADO, LIQUIDADO, PAGO, DATA, CODIF,
                            CONTAD, CATEC);
  BookWithEntityUnlocked(ctx.dm, ctx.EMPRESASTR, [&] { booking.run(); });
}

}  // namespace incorpora::incorporation
