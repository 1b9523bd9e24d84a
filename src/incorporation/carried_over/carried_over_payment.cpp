/*
 * Books one month's liquidation and payment of a carried-over commitment. BAIXAEMPENHO_RP builds a
 * MonthMovement, whose constructor throws on a bad date, and runs it with the entity's lock
 * lifted. run() reopens the orders of the day's non-negative installments and remembers the last
 * of them. It reads the day's row numbers in one statement and writes or rewrites the day's
 * liquidation. When something is paid, it then writes the installment, the paid order, its link
 * and its bank movements. Each failure is shown as a message and stops the steps after it.
 */
#include "incorporation/carried_over/carried_over_payment.h"

#include <optional>
#include <stdexcept>

#include "app/tdm.h"
#include "common/dates.h"
#include "common/rounding.h"
#include "incorporation/budget/booking_messages.h"
#include "incorporation/budget/commitment_facts.h"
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

// What the booking reads before it writes: this day's liquidation and installment (VADEM>=0)
// of the commitment, the numbers new ones take, its last liquidation and the allocation's
// company.
struct DayRows {
  std::optional<std::int64_t> liquidation, installment;
  std::int64_t nextLiquidation = 1, nextInstallment = 1;
  std::optional<std::int64_t> lastLiquidation;
  std::int64_t empresa = 0;
};

// A null column maps to no number.
std::optional<std::int64_t> number(const db::Value& v) {
  if (v.isNull()) return std::nullopt;
  return v.asInt();
}

class MonthMovement {
 public:
  MonthMovement(BookingContext& ctx, std::int64_t ficha, const std::string& conta,
                std::int64_t pkemp, std::int64_t codif, Currency liquidado, Currency pago,
                const std::string& data, std::int64_t contad, const std::string& catec)
      : ctx_(ctx),
        writers_(ctx.dm.Conexao.db()),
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
    std::optional<std::int64_t> existing = reopenOrders();
    const DayRows day = readDay();
    std::optional<std::int64_t> liquidation = writeLiquidation(day);
    // With nothing paid, only the liquidation is booked.
    if (!positive(pago_)) return;
    if (!writeInstallment(day, liquidation)) return;
    // This is the same number that writeInstallment just wrote or rewrote.
    std::int64_t installment = day.installment.value_or(day.nextInstallment);
    std::optional<std::int64_t> order =
        writeOrder(ctx_, existing, {codif_, day.empresa, date_, pago_}, true);
    if (!order) {
      ctx_.ui.showMessage(orderRefused(existing ? std::to_string(*existing) : "", pago_));
      return;
    }
    // The order found by its link keeps it; one written anew gets its first.
    bool created = order != existing;
    bool written =
        (!created || linkOrder(ctx_, *order, pkemp_, installment, true)) &&
        writeMovements(ctx_, *order, conta_, contad_, date_, pago_, created ? Movements{} : known_);
    if (!written) ctx_.ui.showMessage(orderRefused(std::to_string(*order), pago_));
  }

 private:
  // Reopens the orders of this day's installments; the last is the one to rewrite. Its bank
  // movements are known when it has at most one.
  std::optional<std::int64_t> reopenOrders() {
    std::optional<std::int64_t> last;
    for (db::ResultSet rs = ctx_.dm.qraux.Open(
             "SELECT ORDPG, (SELECT COUNT(*) FROM CHEQORD C WHERE C.ORDPG = SUBORD.ORDPG), "
             "(SELECT MIN(C.CHEQORD) FROM CHEQORD C WHERE C.ORDPG = SUBORD.ORDPG) FROM SUBORD "
             "INNER JOIN DESSUB ON DESSUB.PKEMP=SUBORD.PKEMP AND DESSUB.VADEM>=0 AND "
             "DESSUB.NUMSUB=SUBORD.NUMSUB WHERE SUBORD.PKEMP=? AND DESSUB.DATAE=?",
             {pkemp_, date_});
         rs.next();) {
      // Every order found is reopened, but only the last one is kept. known_ is reset on each row
      // so that it describes only that last order.
      last = rs[0].asInt();
      known_.reset();
      if (rs[1].asInt() == 0) known_ = Movements{};
      if (rs[1].asInt() == 1) known_ = Movements{rs[2].asInt()};
      reopenOrder(ctx_, *last);
    }
    return last;
  }

  // There is one row, since it selects from RDB$DATABASE. The numbers of new rows come from all
  // rows, negative ones included. For example, liquidations numbered 1 and 2 give a next number of
  // 3, and none at all gives 1 through COALESCE. lastLiquidation counts only non-negative rows.
  // The company is 0 when the allocation is missing.
  DayRows readDay() {
    // DATAE+0: the commitment's few rows by PKEMP, not every row of the month's end.
    auto row = ctx_.dm.qrAtualiza.OpenOne(
        "SELECT (SELECT FIRST 1 NUMSUB FROM VIEWLIQ WHERE VADEM >= 0 AND PKEMP = ? AND DATAE + 0 = "
        "?), (SELECT COALESCE(MAX(NUMSUB), 0) FROM VIEWLIQ WHERE PKEMP = ?), (SELECT MAX(NUMSUB) "
        "FROM VIEWLIQ WHERE VADEM >= 0 AND PKEMP = ?), (SELECT FIRST 1 NUMSUB FROM DESSUB WHERE "
        "VADEM >= 0 AND PKEMP = ? AND DATAE + 0 = ?), (SELECT COALESCE(MAX(NUMSUB), 0) FROM DESSUB "
        "WHERE PKEMP = ?), (SELECT A.EMPRESA FROM DESDIS A WHERE A.FICHA = ?) FROM RDB$DATABASE",
        {pkemp_, date_, pkemp_, pkemp_, pkemp_, date_, pkemp_, ficha_});
    const db::Row& r = *row;
    return {number(r[0]),     number(r[3]), r[1].asInt() + 1,
            r[4].asInt() + 1, number(r[2]), r[5].isNull() ? 0 : r[5].asInt()};
  }

  // This day's row rewritten, else a new one numbered after the commitment's last.
  WriteResult writeDayRow(TableWriter& writer, std::optional<std::int64_t> there, std::int64_t next,
                          Columns columns) {
    std::int64_t numsub = there.value_or(next);
    // The key columns go first. A rewrite is keyed by (PKEMP, NUMSUB), and a new row takes the
    // next number.
    columns.insert(columns.begin(), {{"PKEMP", pkemp_},
                                     {"INCORPORADO", "S"},
                                     {"NUMSUB", numsub},
                                     {"DATAE", date_},
                                     {"VENCI", date_},
                                     {"VAPAG", 0}});
    if (there) return writer.update({pkemp_, numsub}, columns);
    return writer.insert(columns);
  }

  // The day's liquidation; a re-run that no longer liquidates sets it to 0. Its number, or the
  // commitment's last liquidation's when none is written.
  std::optional<std::int64_t> writeLiquidation(const DayRows& day) {
    // With nothing to liquidate and no day row, nothing is written. The installment's NUMLIQ then
    // points to the commitment's last non-negative liquidation, or is null when there is none.
    if (!positive(liquidado_) && !day.liquidation) return day.lastLiquidation;
    WriteResult written = writeDayRow(writers_.liquidations, day.liquidation, day.nextLiquidation,
                                      {{"PRODU", "LIQUIDAÇÃO: Incorporação de RP"},
                                       {"DTPAG", date_},
                                       {"VADEM", positive(liquidado_) ? liquidado_ : Currency()},
                                       {"ANULA", 0}});
    if (written.ok()) return day.liquidation.value_or(day.nextLiquidation);
    ctx_.ui.showMessage(ui::plainMessage(written.message()));
    ctx_.ui.showMessage(liquidationRefused(facts(), liquidado_, std::string()));
    // A refused liquidation does not stop the payment; the installment falls back to the last
    // liquidation.
    return day.lastLiquidation;
  }

  bool writeInstallment(const DayRows& day, std::optional<std::int64_t> liquidation) {
    // PARCELA repeats the installment's number.
    std::int64_t numsub = day.installment.value_or(day.nextInstallment);
    WriteResult written =
        writeDayRow(writers_.installments, day.installment, day.nextInstallment,
                    {{"PRODU", "Incorporação de RP"},
                     {"NUMLIQ", liquidation ? db::Value(*liquidation) : db::Value(nullptr)},
                     {"PARCELA", numsub},
                     {"VADEM", pago_}});
    if (written.ok()) return true;
    ctx_.ui.showMessage(installmentRefused(facts(), liquidado_, pago_, std::string()));
    ctx_.ui.showMessage(commitmentNotBooked(std::to_string(ficha_), dataText_, catec_, pago_));
    return false;
  }

  CommitmentFacts facts() { return commitmentFacts(ctx_, std::to_string(ficha_), pkemp_); }

  BookingContext& ctx_;
  BookingWriters writers_;
  std::int64_t ficha_;
  std::string conta_;
  std::int64_t pkemp_;
  std::int64_t codif_;
  Currency liquidado_, pago_;
  Date date_;
  std::string dataText_;
  std::int64_t contad_;
  std::string catec_;
  std::optional<Movements> known_;  // the order to rewrite's, when it has at most one
};

}  // namespace

// Constructed before the lock is lifted, so an invalid DATA throws before anything is booked.
void BAIXAEMPENHO_RP(BookingContext& ctx, std::int64_t FICHA, const std::string& CONTA,
                     std::int64_t PKEMP, std::int64_t CODIF, Currency LIQUIDADO, Currency PAGO,
                     const std::string& DATA, std::int64_t CONTAD, const std::string& CATEC) {
  MonthMovement booking(ctx, FICHA, CONTA, PKEMP, CODIF, LIQUIDADO, PAGO, DATA, CONTAD, CATEC);
  BookWithEntityUnlocked(ctx.dm, ctx.entity, [&] { booking.run(); });
}

}  // namespace incorpora::incorporation
