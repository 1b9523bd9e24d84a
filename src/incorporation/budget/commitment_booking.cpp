#include "incorporation/budget/commitment_booking.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

#include "app/application.h"
#include "app/tdm.h"
#include "app/write_error.h"
#include "common/dates.h"
#include "common/rounding.h"
#include "incorporation/budget/booking_messages.h"
#include "incorporation/budget/commitment_facts.h"
#include "incorporation/budget/commitment_rows.h"
#include "incorporation/writing/booking_context.h"
#include "incorporation/writing/booking_writers.h"
#include "incorporation/writing/lock_guard.h"
#include "incorporation/writing/payment_order.h"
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
    if (earlierReversed_) takeEarlierReversalOrder();
    std::optional<Reversal> reversal;
    if (request_.pago < Currency()) reversal = findReversed();
    if (earlierReversed_ && (!reversal || reversal->pkemp != *earlierReversed_))
      zeroEarlierReversal();
    save(commitmentRows(request_, allocation_, earlier, reversal));
  }

 private:
  bool budget() const { return request_.tpem == "OR"; }
  const Currency& pago() const { return request_.pago; }

  // Frees the rows an earlier run of this month left: its orders reopened, its whole-commitment
  // order links removed. Reads the allocation with that run's commitments; returns the first.
  std::optional<EarlierCommitment> freeEarlierRun() {
    std::vector<db::Row> found = readEarlierRun();
    if (std::any_of(found.begin(), found.end(),
                    [](const db::Row& r) { return r["UNFREED"].asInt() == 1; })) {
      db::Params key{request_.ficha, request_.tpem, request_.date};
      if (budget()) key.push_back(request_.catec);
      ctx_.dm.qrAtualiza.ExecSQL(
          "UPDATE DESPES SET INCORPORADO='P' WHERE FICHA=? AND TPEM=?  AND DTPAG=?" +
              std::string(budget() ? "  AND CATEC=?" : " "),
          key);
      found = readEarlierRun();
    }
    std::optional<EarlierCommitment> first;
    for (const db::Row& r : found) {
      empresa_ = r["EMPRESA"].asInt();
      allocation_ = AllocationTraits{r["VINGRUPO"], r["VINCODIGO"], r["TIPO"]};
      if (r["EARLIER"].asInt() != 1) continue;
      std::int64_t pkemp = r["PKEMP"].asInt();
      std::optional<std::int64_t> order = freeOrders(pkemp, r);
      if (first) continue;
      first = EarlierCommitment{pkemp, r["PRODU"]};
      if (!r["PKEMPA"].isNull()) earlierReversed_ = r["PKEMPA"].asInt();
      existingOrder_ = order;
      if (order) orderLink_ = {pkemp, 1};
      // Several movements are read again, in their order, as they are rewritten.
      if (order && r["ORDERS"].asInt() == 1 && r["MOVEMENTS"].asInt() <= 1)
        knownMovements_ =
            r["MOVEMENTS"].asInt() == 0 ? Movements{} : Movements{r["MOVEMENT"].asInt()};
    }
    return first;
  }

  // The allocation joined, in one walk of its commitments, to this month's ones of an earlier run
  // (EARLIER), each with its order links and its first installment's movements, and to the
  // month's ones still to be marked as this module's (UNFREED).
  std::vector<db::Row> readEarlierRun() {
    // DATAE+0: a month's end dates thousands of rows; the allocation's few are reached by FICHA.
    db::Params params{request_.date, request_.date, request_.tpem, request_.date, request_.date};
    if (budget()) params.push_back(request_.catec);
    params.emplace_back(request_.ficha);
    const std::string sql =
        "SELECT A.EMPRESA, A.VINGRUPO, A.VINCODIGO, A.TIPO, D.PKEMP, D.PRODU, D.PKEMPA, "
        "IIF(D.INCORPORADO = 'P' AND D.DATAE = ?, 1, 0) EARLIER, "
        "IIF(D.DTPAG = ? AND D.INCORPORADO IS DISTINCT FROM 'P', 1, 0) UNFREED, "
        "(SELECT COUNT(*) FROM EMPORD E WHERE E.PKEMP = D.PKEMP) WHOLE_ORDERS, "
        "(SELECT COUNT(*) FROM SUBORD S WHERE S.PKEMP = D.PKEMP AND S.NUMSUB = 1) ORDERS, "
        "(SELECT MAX(S.ORDPG) FROM SUBORD S WHERE S.PKEMP = D.PKEMP AND S.NUMSUB = 1) ORDPG, "
        "(SELECT COUNT(*) FROM SUBORD S JOIN CHEQORD C ON C.ORDPG = S.ORDPG WHERE S.PKEMP = "
        "D.PKEMP AND S.NUMSUB = 1) MOVEMENTS, "
        "(SELECT MIN(C.CHEQORD) FROM SUBORD S JOIN CHEQORD C ON C.ORDPG = S.ORDPG WHERE S.PKEMP = "
        "D.PKEMP AND S.NUMSUB = 1) MOVEMENT "
        "FROM DESDIS A LEFT JOIN DESPES D ON D.FICHA = A.FICHA AND D.TPEM = ? AND (D.DATAE + 0 = "
        "? OR D.DTPAG = ?)" +
        std::string(budget() ? " AND D.CATEC = ?" : "") + " WHERE A.FICHA = ?";
    std::vector<db::Row> found;
    for (db::ResultSet rs = ctx_.dm.qrAtualiza.Open(sql, params); rs.next();)
      found.push_back(rs.row());
    return found;
  }

  // Returns the order of the commitment's first installment. `links`: the commitment's order
  // links as read; several are read again.
  std::optional<std::int64_t> freeOrders(std::int64_t pkemp, const db::Row& links) {
    if (links["WHOLE_ORDERS"].asInt() > 0) freeWholeOrders(pkemp);
    std::int64_t orders = links["ORDERS"].asInt();
    if (orders == 0) return std::nullopt;
    if (orders == 1) {
      reopenOrder(ctx_, links["ORDPG"].asInt());
      return links["ORDPG"].asInt();
    }
    std::optional<std::int64_t> first;
    for (db::ResultSet rs =
             ctx_.dm.qraux.Open("SELECT ORDPG FROM SUBORD WHERE PKEMP=? AND NUMSUB=1", {pkemp});
         rs.next();) {
      if (!first) first = rs[0].asInt();
      reopenOrder(ctx_, rs[0].asInt());
    }
    return first;
  }

  void freeWholeOrders(std::int64_t pkemp) {
    for (db::ResultSet rs = ctx_.dm.qraux.Open("SELECT ORDPG FROM EMPORD WHERE PKEMP=?", {pkemp});
         rs.next();)
      reopenOrder(ctx_, rs[0].asInt());
    ctx_.dm.qrAtualiza.ExecSQL(budget() ? "DELETE FROM EMPORD WHERE PKEMP=? AND NUMSUB=1"
                                        : "DELETE FROM EMPORD WHERE PKEMP=?",
                               {pkemp});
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
    r.liquidation = reversalRow("VIEWLIQ", r.pkemp);
    if (!r.liquidation) r.nextLiquidation = nextNumber("VIEWLIQ", r.pkemp);
    r.installment = reversalRow("DESSUB", r.pkemp);
    if (!r.installment) r.nextInstallment = nextNumber("DESSUB", r.pkemp);
    return r;
  }

  // A reversal booked earlier this month is found again by its installment on the commitment
  // it reversed; its order is the month's order again, reopened like the others.
  void takeEarlierReversalOrder() {
    auto earlier = ctx_.dm.qrAtualiza.OpenOne(
        "SELECT S.NUMSUB, L.ORDPG FROM DESSUB S LEFT JOIN SUBORD L ON L.PKEMP = S.PKEMP AND "
        "L.NUMSUB = S.NUMSUB WHERE S.PKEMP=? AND S.NUMSUBA=1 AND S.INCORPORADO='S' AND S.DATAE+0=?",
        {*earlierReversed_, request_.date});
    if (!earlier || (*earlier)["ORDPG"].isNull()) return;
    existingOrder_ = (*earlier)["ORDPG"].asInt();
    orderLink_ = {*earlierReversed_, (*earlier)["NUMSUB"].asInt()};
    knownMovements_.reset();
    reopenOrder(ctx_, *existingOrder_);
  }

  // The month no longer reverses what its earlier run reversed: that run's liquidation and
  // installment on it are zeroed, and its order goes where this run's installment hangs.
  void zeroEarlierReversal() {
    const Columns zero{{"VADEM", Currency()}, {"ANULA", Currency()}};
    if (auto n = reversalRow("VIEWLIQ", *earlierReversed_))
      writers_.liquidations.update({*earlierReversed_, *n}, zero);
    if (auto n = reversalRow("DESSUB", *earlierReversed_))
      writers_.installments.update({*earlierReversed_, *n}, zero);
  }

  // The NUMSUB of the row an earlier run of the month booked on the reversed commitment.
  std::optional<std::int64_t> reversalRow(const std::string& table, std::int64_t reversed) {
    auto row = ctx_.dm.qrAtualiza.OpenOne(
        "SELECT NUMSUB FROM " + table +
            " WHERE PKEMP = ? AND NUMSUBA = 1 AND INCORPORADO = 'S' AND DATAE + 0 = ?",
        {reversed, request_.date});
    if (!row) return std::nullopt;
    return (*row)[0].asInt();
  }

  std::int64_t nextNumber(const std::string& table, std::int64_t reversed) {
    auto row = ctx_.dm.qrAtualiza.OpenOne(
        "SELECT COALESCE(MAX(NUMSUB),0) NUMSUB FROM " + table + " WHERE PKEMP=?", {reversed});
    return (row ? (*row)[0].asInt() : 0) + 1;
  }

  // Without a reversal the installment rewritten is the one zeroed: its zeroing is left to the
  // rewrite, and made alone only when the booking stops before it.
  void save(const CommitmentRows& rows) {
    bool merged = rows.earlier && !rows.reversed;
    if (rows.earlier && !merged) zeroFirstInstallment(rows);
    if (rows.earlier) zeroFirstLiquidation(rows);
    std::optional<std::int64_t> pkemp = saveCommitment(rows);
    if (!pkemp) {
      if (merged) zeroFirstInstallment(rows);
      return;
    }
    std::int64_t holder = rows.reversed.value_or(*pkemp);
    WriteResult liquidation = saveHanging(writers_.liquidations, holder, rows.liquidation);
    if (!liquidation.ok()) {
      ctx_.ui.showMessage(ui::plainMessage(liquidation.message()));
      ctx_.ui.showMessage(liquidationRefused(facts(), request_.liquidado, liquidation.message()));
    }
    WriteResult installment = saveHanging(writers_.installments, holder, rows.installment);
    if (!installment.ok()) {
      if (merged) zeroFirstInstallment(rows);
      ctx_.ui.showMessage(
          installmentRefused(facts(), request_.liquidado, pago(), installment.message()));
      ctx_.ui.showMessage(commitmentNotBooked(fichaText_, dataText_, request_.catec, pago()));
      return;
    }
    savePayment(holder, rows.installment.number);
  }

  // A refused zeroing of the installment is not shown; of the liquidation, as the database said
  // it. The booking goes on either way.
  void zeroFirstInstallment(const CommitmentRows& rows) {
    writers_.installments.update({rows.earlier->pkemp, 1}, rows.zeroedInstallment);
  }

  void zeroFirstLiquidation(const CommitmentRows& rows) {
    WriteResult liquidation =
        writers_.liquidations.update({rows.earlier->pkemp, 1}, rows.zeroedLiquidation);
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
    // An order found by its link keeps it, unless the installment it paid is no longer where
    // this run's hangs.
    bool created = order != existingOrder_;
    bool moved = !created && orderLink_ != std::pair(holder, installment);
    if (moved) unlinkOrder(ctx_, *order);
    if ((created || moved) && !linkOrder(ctx_, *order, holder, installment, true))
      showOrderRefused(*order);
    std::optional<Movements> known = created ? Movements{} : knownMovements_;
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
  // The installment existingOrder_ pays: (PKEMP, NUMSUB).
  std::optional<std::pair<std::int64_t, std::int64_t>> orderLink_;
  // What this month's earlier run reversed (its commitment's PKEMPA).
  std::optional<std::int64_t> earlierReversed_;
  std::optional<Movements> knownMovements_;  // existingOrder_'s, when there is at most one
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
  BookWithEntityUnlocked(ctx.dm, ctx.entity, [&] { booking.run(); });
}

}  // namespace incorpora::incorporation
