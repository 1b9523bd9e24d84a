#include "incorporation/carried_over/carried_over_annulment.h"

#include <optional>
#include <stdexcept>

#include "app/tdm.h"
#include "common/dates.h"
#include "common/rounding.h"
#include "incorporation/budget/booking_messages.h"
#include "incorporation/carried_over/carried_over_reduction.h"
#include "incorporation/writing/booking_context.h"
#include "incorporation/writing/booking_writers.h"
#include "incorporation/writing/lock_guard.h"
#include "incorporation/writing/payment_order.h"
#include "platform/ui/message.h"

namespace incorpora::incorporation {

namespace {

using text::Currency;
using text::Date;

bool positive(Currency value) { return RoundToDecimals(2, value) > Currency(); }

// The latest payment or liquidation before the day, the one a reversal takes back.
struct Earlier {
  std::int64_t NUMSUB = 0;
  std::int64_t NUMLIQ = 0;
  Currency amount;
};

// A reversal row: the day's (VADEM<=0, the last by number) rewritten, else a new one numbered
// after the commitment's last.
struct DayReversal {
  std::optional<Earlier> earlier;
  std::optional<std::int64_t> there;
  std::int64_t next = 1;

  std::int64_t number() const { return there.value_or(next); }
};

// What the booking reads before it writes.
struct Found {
  DayReversal payment, liquidation;
  std::int64_t empresa = 0;
};

std::optional<Earlier> earlier(const db::Value& numsub, const db::Value& numliq,
                               const db::Value& amount) {
  Earlier e{numsub.isNull() ? 0 : numsub.asInt(), numliq.isNull() ? 0 : numliq.asInt(),
            RoundToDecimals(2, amount.isNull() ? Currency() : amount.asCurrency())};
  if (e.NUMSUB <= 0 || !positive(e.amount)) return std::nullopt;
  return e;
}

std::optional<std::int64_t> number(const db::Value& v) {
  if (v.isNull()) return std::nullopt;
  return v.asInt();
}

class Reversals {
 public:
  Reversals(BookingContext& ctx, std::int64_t ficha, const std::string& conta, std::int64_t pkemp,
            const Date& date, std::int64_t codif, std::int64_t contad)
      : ctx_(ctx),
        writers_(ctx.dm.Conexao.db()),
        ficha_(ficha),
        conta_(conta),
        pkemp_(pkemp),
        date_(date),
        codif_(codif),
        contad_(contad) {}

  void run(Currency valiq, Currency vapag, bool excessLiquidation) {
    std::optional<std::int64_t> order = reopenOrders();
    const Found found = read();
    if (positive(vapag)) reversePayment(found, order);
    if (positive(valiq) || excessLiquidation) reverseLiquidation(found.liquidation);
  }

 private:
  // Reopens the orders of the day's installments; the order of the day's reversal, when there
  // is one, is the one to rewrite. Its bank movements are known when it has at most one.
  std::optional<std::int64_t> reopenOrders() {
    std::optional<std::int64_t> reversal;
    for (db::ResultSet rs = ctx_.dm.qraux.Open(
             "SELECT ORDPG, DESSUB.VADEM, (SELECT COUNT(*) FROM CHEQORD C WHERE C.ORDPG = "
             "SUBORD.ORDPG), (SELECT MIN(C.CHEQORD) FROM CHEQORD C WHERE C.ORDPG = SUBORD.ORDPG) "
             "FROM SUBORD INNER JOIN DESSUB ON DESSUB.PKEMP=SUBORD.PKEMP AND "
             "DESSUB.NUMSUB=SUBORD.NUMSUB WHERE SUBORD.PKEMP=? AND DESSUB.DATAE=? ORDER BY VADEM "
             "DESC",
             {pkemp_, date_});
         rs.next();) {
      reopenOrder(ctx_, rs[0].asInt());
      if (rs[1].asCurrency() >= Currency()) continue;
      reversal = rs[0].asInt();
      known_.reset();
      if (rs[2].asInt() == 0) known_ = Movements{};
      if (rs[2].asInt() == 1) known_ = Movements{rs[3].asInt()};
    }
    return reversal;
  }

  // The latest payment and liquidation before the day, the day's reversal rows and the numbers
  // new ones take, and the allocation's company. "DATAE+0": the date index would walk every row
  // dated before the day, more each month; the commitment's key finds its few rows.
  Found read() {
    db::Params params;
    for (int i = 0; i < 2; ++i) params.insert(params.end(), {pkemp_, date_, pkemp_});
    params.insert(params.end(), {ficha_, date_, pkemp_, date_, pkemp_});
    auto row = ctx_.dm.qrAtualiza.OpenOne(
        // DATAE+0: the commitment's few rows by PKEMP, not every row of the month's end.
        "SELECT P.NUMSUB, P.NUMLIQ, P.VAPAG, L.NUMSUB, L.VADEM, "
        "(SELECT FIRST 1 NUMSUB FROM DESSUB WHERE VADEM <= 0 AND PKEMP = ? AND DATAE + 0 = ? ORDER "
        "BY NUMSUB DESC), (SELECT COALESCE(MAX(NUMSUB), 0) FROM DESSUB WHERE PKEMP = ?), "
        "(SELECT FIRST 1 NUMSUB FROM VIEWLIQ WHERE VADEM <= 0 AND PKEMP = ? AND DATAE + 0 = ? "
        "ORDER "
        "BY NUMSUB DESC), (SELECT COALESCE(MAX(NUMSUB), 0) FROM VIEWLIQ WHERE PKEMP = ?), "
        "(SELECT A.EMPRESA FROM DESDIS A WHERE A.FICHA = ?) FROM RDB$DATABASE "
        "LEFT JOIN (SELECT FIRST 1 NUMSUB, NUMLIQ, VAPAG FROM DESSUB WHERE VAPAG>0 AND DATAE+0<? "
        "AND PKEMP=? ORDER BY DATAE DESC, NUMSUB DESC) P ON 1 = 1 "
        "LEFT JOIN (SELECT FIRST 1 NUMSUB, VADEM FROM VIEWLIQ WHERE VADEM>0 AND DATAE+0<? AND "
        "PKEMP=? ORDER BY DATAE DESC, NUMSUB DESC) L ON 1 = 1",
        params);
    const db::Row& r = *row;
    return {{earlier(r[0], r[1], r[2]), number(r[5]), r[6].asInt() + 1},
            {earlier(r[3], db::Value(), r[4]), number(r[7]), r[8].asInt() + 1},
            r[9].isNull() ? 0 : r[9].asInt()};
  }

  WriteResult write(TableWriter& writer, const DayReversal& row, Columns columns) {
    if (row.there) return writer.update({pkemp_, *row.there}, columns);
    columns.insert(columns.begin(), {"PKEMP", pkemp_});
    return writer.insert(columns);
  }

  void reversePayment(const Found& found, std::optional<std::int64_t> order) {
    const DayReversal& row = found.payment;
    if (!row.earlier) return;
    const Currency amount = -row.earlier->amount;
    // The row taken may be a zeroed payment of an undone month: a reversal is never marked.
    WriteResult written = write(
        writers_.installments, row,
        {{"NUMSUB", row.number()},
         {"NUMLIQ", row.earlier->NUMLIQ},
         {"NUMSUBA", row.earlier->NUMSUB},
         {"PARCELA", row.number()},
         {"VADEM", amount},
         {"ANULA", amount},
         {"DATAE", date_},
         {"VENCI", date_},
         {"VAPAG", 0},
         {"INCORPORADO", db::Value()},
         {"PRODU", "Anulação de pagamentos dos meses anterior para incorporação do mes atual!"}});
    if (!written.ok()) {
      ctx_.ui.showMessage(carriedOverPaymentReversalRefused(std::to_string(ficha_), amount));
      return;
    }
    payReversal(order, row.number(), amount, found.empresa);
  }

  // The reversal's negative order, paid, with its bank movement.
  void payReversal(std::optional<std::int64_t> order, std::int64_t numsub, Currency amount,
                   std::int64_t empresa) {
    std::optional<std::int64_t> written =
        writeOrder(ctx_, order, {codif_, empresa, date_, amount}, true);
    if (!written) {
      ctx_.ui.showMessage(orderRefused(order ? std::to_string(*order) : "", amount));
      return;
    }
    // The order found by its link keeps it; one written anew gets its first.
    bool created = written != order;
    bool linked = (!created || linkOrder(ctx_, *written, pkemp_, numsub, true)) &&
                  writeMovements(ctx_, *written, conta_, contad_, date_, amount,
                                 created ? Movements{} : known_);
    if (!linked) ctx_.ui.showMessage(orderRefused(std::to_string(*written), amount));
  }

  // The reversal annuls the liquidation it takes back, so that liquidation never shows more
  // annulled than it holds.
  void reverseLiquidation(const DayReversal& row) {
    if (!row.earlier) return;
    const Currency amount = -row.earlier->amount;
    WriteResult written = write(
        writers_.liquidations, row,
        {{"NUMSUB", row.number()},
         {"NUMSUBA", row.earlier->NUMSUB},
         {"VADEM", amount},
         {"ANULA", amount},
         {"SUBEMPENHADO", 0},
         {"DATAE", date_},
         {"VENCI", date_},
         {"VAPAG", 0},
         {"PRODU", "Anulação de LIQUIDAÇÃO dos meses anterior para incorporação do mes atual!"}});
    if (written.ok()) return;
    ctx_.ui.showMessage(ui::plainMessage(written.message()));
    ctx_.ui.showMessage(carriedOverLiquidationReversalRefused(std::to_string(ficha_), amount));
  }

  BookingContext& ctx_;
  BookingWriters writers_;
  std::int64_t ficha_;
  std::string conta_;
  std::int64_t pkemp_;
  Date date_;
  std::int64_t codif_;
  std::int64_t contad_;
  std::optional<Movements> known_;  // the order to rewrite's, when it has at most one
};

}  // namespace

void GERAANULACAO_RP(BookingContext& ctx, std::int64_t FICHA, const std::string& CONTA,
                     std::int64_t PKEMP, Currency VADEM, Currency VALIQ, Currency VAPAG,
                     const std::string& DATA, std::int64_t CODIF, std::int64_t CONTAD,
                     bool excessLiquidation) {
  std::optional<Date> date = ParseDate(DATA);
  if (!date) throw std::invalid_argument("'" + DATA + "' is not a valid date");
  Reversals reversals(ctx, FICHA, CONTA, PKEMP, *date, CODIF, CONTAD);
  BookWithEntityUnlocked(ctx.dm, ctx.entity, [&] {
    reversals.run(VALIQ, VAPAG, excessLiquidation);
    reduceWithinBooking(ctx, FICHA, PKEMP, VADEM, DATA, CODIF);
  });
}

}  // namespace incorpora::incorporation
