#include "incorporation/commitment_booking.h"

#include <optional>
#include <stdexcept>

#include "app/application.h"
#include "app/tdm.h"
#include "app/write_error.h"
#include "common/dates.h"
#include "common/rounding.h"
#include "incorporation/booking_context.h"
#include "incorporation/booking_messages.h"
#include "incorporation/booking_writers.h"
#include "incorporation/commitment_facts.h"
#include "incorporation/commitment_rows.h"
#include "incorporation/lock_guard.h"
#include "incorporation/payment_order.h"
#include "platform/ui/message.h"

namespace incorpora::incorporation {

namespace {

using text::Currency;
using text::Date;

bool isZero(Currency value) { return RoundToDecimals(2, value).isZero(); }

Date parseDate(const std::string& data) {
  std::optional<Date> date = ParseDate(data);
  if (!date) throw std::invalid_argument("'" + data + "' is not a valid date");
  return *date;
}

// Reads what the booking needs, builds the rows it writes as a value, and saves them with one
// writer per table. Each write is one statement, refused whole: a refused step leaves nothing
// behind without a savepoint of its own.
class CommitmentBooking {
 public:
  // `ficha` and `data` as the caller wrote them, for the boxes.
  CommitmentBooking(BookingContext& ctx, CommitmentRequest request, std::string ficha,
                    std::string data, std::string conta, std::int64_t contad)
      : ctx_(ctx),
        writers_(ctx.dm.Conexao.db()),
        request_(std::move(request)),
        fichaText_(std::move(ficha)),
        dataText_(std::move(data)),
        conta_(std::move(conta)),
        contad_(contad) {}

  void run() {
    if (request_.tpem == "EX") request_.empenhado = request_.liquidado = request_.pago;
    std::optional<EarlierCommitment> earlier = freeEarlierRun();
    if (!earlier && isZero(request_.empenhado)) return;
    if (!allocation_) ctx_.ui.showMessage(extraAllocationMissing(fichaText_));
    if (earlier) found_ = earlier->pkemp;
    std::optional<Reversal> reversal;
    if (request_.pago < Currency()) reversal = findReversed();
    save(commitmentRows(request_, allocation_, earlier, reversal));
  }

 private:
  bool budget() const { return request_.tpem == "OR"; }
  const Currency& pago() const { return request_.pago; }

  // Frees the rows an earlier run of this month left: its orders reopened, its whole-commitment
  // order links removed. Reads the allocation with that run's commitments; returns the first.
  std::optional<EarlierCommitment> freeEarlierRun() {
    const std::string category = budget() ? "  AND CATEC=?" : " ";
    db::Params key{request_.ficha, request_.tpem, request_.date};
    if (budget()) key.push_back(request_.catec);
    ctx_.dm.qrAtualiza.ExecSQL(
        "UPDATE DESPES SET INCORPORADO='P' WHERE FICHA=? AND TPEM=?  AND DTPAG=?" + category, key);
    db::Params joined{request_.tpem, request_.date};
    if (budget()) joined.push_back(request_.catec);
    joined.push_back(request_.ficha);
    std::optional<EarlierCommitment> first;
    for (db::ResultSet rs = ctx_.dm.qrAtualiza.Open(
             "SELECT A.EMPRESA, A.VINGRUPO, A.VINCODIGO, A.TIPO, D.PKEMP, D.PRODU FROM DESDIS A "
             "LEFT JOIN DESPES D ON D.FICHA = A.FICHA AND D.TPEM = ? AND D.INCORPORADO = 'P' AND "
             "D.DATAE = ?" +
                 std::string(budget() ? " AND D.CATEC = ?" : "") + " WHERE A.FICHA = ?",
             joined);
         rs.next();) {
      empresa_ = rs["EMPRESA"].asInt();
      allocation_ = AllocationTraits{rs["VINGRUPO"], rs["VINCODIGO"], rs["TIPO"]};
      if (rs["PKEMP"].isNull()) continue;
      std::int64_t pkemp = rs["PKEMP"].asInt();
      std::optional<std::int64_t> order = freeOrders(pkemp);
      if (first) continue;
      first = EarlierCommitment{pkemp, rs["PRODU"]};
      existingOrder_ = order;
    }
    return first;
  }

  // Returns the order of the commitment's first installment.
  std::optional<std::int64_t> freeOrders(std::int64_t pkemp) {
    bool linked = false;
    for (db::ResultSet rs = ctx_.dm.qraux.Open("SELECT ORDPG FROM EMPORD WHERE PKEMP=?", {pkemp});
         rs.next(); linked = true)
      reopenOrder(ctx_, rs[0].asInt());
    if (linked)
      ctx_.dm.qrAtualiza.ExecSQL(budget() ? "DELETE FROM EMPORD WHERE PKEMP=? AND NUMSUB=1"
                                          : "DELETE FROM EMPORD WHERE PKEMP=?",
                                 {pkemp});
    std::optional<std::int64_t> first;
    for (db::ResultSet rs =
             ctx_.dm.qraux.Open("SELECT ORDPG FROM SUBORD WHERE PKEMP=? AND NUMSUB=1", {pkemp});
         rs.next();) {
      if (!first) first = rs[0].asInt();
      reopenOrder(ctx_, rs[0].asInt());
    }
    return first;
  }

  // The commitment whose payments a negative amount reverses: the latest other one of the
  // allocation (and element) that paid more than the reversal.
  std::optional<Reversal> findReversed() {
    Currency amount = RoundToDecimals(2, -pago());
    std::int64_t self = found_.value_or(0);
    std::optional<db::Row> row =
        budget() ? ctx_.dm.qrAtualiza.OpenOne(
                       "SELECT PKEMP FROM DESPES WHERE FICHA=? AND ELEMENTO=? AND DESDOBRO=? AND "
                       "VAPAG>? AND PKEMP<>? ORDER BY PKEMP DESC",
                       {request_.ficha, categoryPart(request_.catec, 8, 2),
                        categoryPart(request_.catec, 11, 2), amount, self})
                 : ctx_.dm.qrAtualiza.OpenOne(
                       "SELECT PKEMP FROM DESPES WHERE FICHA=? AND VAPAG>? AND PKEMP<>? ORDER BY "
                       "PKEMP DESC",
                       {request_.ficha, amount, self});
    if (!row) return std::nullopt;
    Reversal r;
    r.pkemp = (*row)[0].asInt();
    // A reversal booked earlier this month is found again by its installment on the reversed
    // commitment, and its order is reopened like the others.
    auto earlier = ctx_.dm.qrAtualiza.OpenOne(
        "SELECT S.NUMSUB, L.ORDPG FROM DESSUB S LEFT JOIN SUBORD L ON L.PKEMP = S.PKEMP AND "
        "L.NUMSUB = S.NUMSUB WHERE S.PKEMP=? AND S.NUMSUBA=1 AND S.INCORPORADO='S' AND S.DATAE=?",
        {r.pkemp, request_.date});
    if (earlier && !(*earlier)["ORDPG"].isNull()) {
      existingOrder_ = (*earlier)["ORDPG"].asInt();
      reopenOrder(ctx_, *existingOrder_);
    }
    r.liquidation = reversalRow("VIEWLIQ", r.pkemp);
    if (!r.liquidation) r.nextLiquidation = nextNumber("VIEWLIQ", r.pkemp);
    r.installment = reversalRow("DESSUB", r.pkemp);
    if (!r.installment) r.nextInstallment = nextNumber("DESSUB", r.pkemp);
    return r;
  }

  // The NUMSUB of the row an earlier run of the month booked on the reversed commitment.
  std::optional<std::int64_t> reversalRow(const std::string& table, std::int64_t reversed) {
    auto row = ctx_.dm.qrAtualiza.OpenOne(
        "SELECT NUMSUB FROM " + table +
            " WHERE PKEMP = ? AND NUMSUBA = 1 AND INCORPORADO = 'S' AND DATAE = ?",
        {reversed, request_.date});
    if (!row) return std::nullopt;
    return (*row)[0].asInt();
  }

  std::int64_t nextNumber(const std::string& table, std::int64_t reversed) {
    auto row = ctx_.dm.qrAtualiza.OpenOne(
        "SELECT COALESCE(MAX(NUMSUB),0) NUMSUB FROM " + table + " WHERE PKEMP=?", {reversed});
    return (row ? (*row)[0].asInt() : 0) + 1;
  }

  void save(const CommitmentRows& rows) {
    if (rows.earlier) zeroFirstInstallmentAndLiquidation(rows);
    std::optional<std::int64_t> pkemp = saveCommitment(rows);
    if (!pkemp) return;
    std::int64_t holder = rows.reversed.value_or(*pkemp);
    WriteResult liquidation = saveHanging(writers_.liquidations, holder, rows.liquidation);
    if (!liquidation.ok()) {
      ctx_.ui.showMessage(ui::plainMessage(liquidation.message()));
      ctx_.ui.showMessage(liquidationRefused(facts(), request_.liquidado, liquidation.message()));
    }
    WriteResult installment = saveHanging(writers_.installments, holder, rows.installment);
    if (!installment.ok()) {
      ctx_.ui.showMessage(
          installmentRefused(facts(), request_.liquidado, pago(), installment.message()));
      ctx_.ui.showMessage(commitmentNotBooked(fichaText_, dataText_, request_.catec, pago()));
      return;
    }
    savePayment(holder, rows.installment.number);
  }

  // A refused zeroing of the liquidation is shown as the database said it; of the installment,
  // not at all. The booking goes on either way.
  void zeroFirstInstallmentAndLiquidation(const CommitmentRows& rows) {
    std::vector<db::Value> first{rows.earlier->pkemp, 1};
    writers_.installments.update(first, rows.zeroedInstallment);
    WriteResult liquidation = writers_.liquidations.update(first, rows.zeroedLiquidation);
    if (!liquidation.ok()) ctx_.ui.showMessage(ui::plainMessage(liquidation.message()));
  }

  std::optional<std::int64_t> saveCommitment(const CommitmentRows& rows) {
    WriteResult written = rows.earlier
                              ? writers_.commitments.update({rows.earlier->pkemp}, rows.commitment)
                              : writers_.commitments.insert(rows.commitment);
    if (written.ok()) return rows.earlier ? rows.earlier->pkemp : written.key.at(0).asInt();
    // Reported as the write fails and again as it is reconciled.
    for (int i = 0; i < 2; ++i)
      written.report([this](const std::exception& e) { app::ReportWriteError(ctx_.dm.app(), e); });
    ctx_.ui.showMessage(commitmentRefused(fichaText_, allocationBalance(), request_.empenhado, ""));
    return std::nullopt;
  }

  // Rewrites the row when there is one, else inserts it.
  WriteResult saveHanging(TableWriter& writer, std::int64_t holder, const HangingRow& row) {
    Columns columns{{"PKEMP", holder}};
    columns.insert(columns.end(), row.columns.begin(), row.columns.end());
    if (row.there) {
      WriteResult rewritten = writer.update({holder, *row.there}, columns);
      if (!rewritten.ok() || rewritten.rows > 0) return rewritten;
    }
    return writer.insert(columns);
  }

  // The order is written in its final state: paid when something was paid.
  void savePayment(std::int64_t holder, std::int64_t installment) {
    std::optional<std::int64_t> order = writeOrder(
        ctx_, existingOrder_, {request_.codif, empresa_, request_.date, pago()}, !isZero(pago()));
    if (!order) {
      ctx_.ui.showMessage(
          orderRefused(existingOrder_ ? std::to_string(*existingOrder_) : "", pago()));
      return;
    }
    bool created = order != existingOrder_;
    if (!linkOrder(ctx_, *order, holder, installment, created)) showOrderRefused(*order);
    std::optional<Movements> known;
    if (created) known.emplace();
    if (!writeMovements(ctx_, *order, conta_, contad_, request_.date, pago(), known))
      showOrderRefused(*order);
  }

  Currency allocationBalance() {
    auto row =
        ctx_.dm.qrAtualiza.OpenOne("SELECT SATUA FROM DESDIS WHERE FICHA = ?", {request_.ficha});
    return row ? (*row)[0].asCurrency() : Currency();
  }

  // The commitment found at the start, as the messages name it.
  CommitmentFacts facts() { return commitmentFacts(ctx_, fichaText_, found_.value_or(0)); }

  void showOrderRefused(std::int64_t order) {
    ctx_.ui.showMessage(orderRefused(std::to_string(order), pago()));
  }

  BookingContext& ctx_;
  BookingWriters writers_;
  CommitmentRequest request_;
  std::string fichaText_;
  std::string dataText_;
  std::string conta_;
  std::int64_t contad_;

  std::int64_t empresa_ = 0;
  std::optional<AllocationTraits> allocation_;
  std::optional<std::int64_t> found_;  // this month's commitment of an earlier run
  std::optional<std::int64_t> existingOrder_;
};

}  // namespace

void GERAEMPENHOBAIXA(BookingContext& ctx, const std::string& TPEM, const std::string& FICHA,
                      const std::string& CONTA, Currency EMPENHADO, Currency LIQUIDADO,
                      Currency PAGO, const std::string& DATA, std::int64_t CODIF,
                      std::int64_t CONTAD, const std::string& CATEC) {
  CommitmentRequest request{TPEM,     std::stoll(FICHA), EMPENHADO, LIQUIDADO,
                            PAGO,     parseDate(DATA),   CODIF,     CATEC,
                            ctx.label};
  CommitmentBooking booking(ctx, std::move(request), FICHA, DATA, CONTA, CONTAD);
  BookWithEntityUnlocked(ctx.dm, ctx.EMPRESASTR, [&] { booking.run(); });
}

}  // namespace incorpora::incorporation
