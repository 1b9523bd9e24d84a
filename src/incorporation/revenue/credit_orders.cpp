/*
 * Tops up credit orders (ORDCRE) so that each day and account of an entity's revenue for one month
 * is matched by deposits. ORDENS_CREDITO uses sums to total the revenue per day and account from
 * RECDIS and RECEIT, and the existing orders per day and account from DESCON and ORDCRE.
 * sameDayAndAccount pairs each revenue group with its orders, and appendOrder inserts the rounded
 * difference. All writes run inside one transaction while the entity lock is held.
 * CreditOrderReconciliation wraps the same work in a function that builds its own datasets and
 * context.
 */
#include "incorporation/revenue/credit_orders.h"

#include <optional>
#include <vector>

#include "app/tdm.h"
#include "app/write_error.h"
#include "common/rounding.h"
#include "incorporation/writing/booking_context.h"
#include "incorporation/writing/incorporation_datasets.h"
#include "incorporation/writing/lock_guard.h"
#include "incorporation/writing/table_writer.h"
#include "platform/db/transaction.h"
#include "platform/ui/message.h"

namespace incorpora::incorporation {

namespace {

using text::Currency;

// Amounts of one day and account.
struct DayAccount {
  // Kept as raw database values so that they can be written back unchanged into the new order.
  db::Value dtlan, conta, contad;
  Currency amount;
};

// Binds month first and empresa second, and expects columns 0 to 3 to be the day, the account,
// CONTAD and the sum. Groups come back in the query's order, and the vector is empty when no row
// matches.
std::vector<DayAccount> sums(db::Connection& conn, const std::string& sql, int month,
                             std::int64_t empresa) {
  std::vector<DayAccount> groups;
  for (db::ResultSet rs = conn.query(sql, {month, empresa}); rs.next();)
    groups.push_back({rs[0], rs[1], rs[2], rs[3].asCurrency()});
  return groups;
}

// Linear search that compares only the day and the account, as text. CONTAD is not compared, so a
// group is paired with the first order group that has the same day and account. Returns null when
// that day and account has no order.
const DayAccount* sameDayAndAccount(const std::vector<DayAccount>& orders, const DayAccount& r) {
  for (const DayAccount& o : orders)
    if (o.dtlan.asText() == r.dtlan.asText() && o.conta.asText() == r.conta.asText()) return &o;
  return nullptr;
}

// A deposit is numbered by the table (ORDCRE 0); a refused one is one statement undone whole.
bool appendOrder(BookingContext& ctx, const DayAccount& revenue, Currency valor) {
  TableWriter deposits(ctx.dm.Conexao.db(), "ORDCRE", {"ORDCRE"});
  WriteResult written = deposits.insert({{"ORDCRE", 0},
                                         {"DTLAN", revenue.dtlan},
                                         {"CONTA", revenue.conta},
                                         {"CONTAD", revenue.contad},
                                         {"NOME", "Depósito de Receita nesta data"},
                                         {"VALOR", valor}});
  // Each failure is first offered to app::ReportWriteError. The plain error text is shown only
  // when that call returns false.
  written.report([&ctx](const std::exception& e) {
    if (!app::ReportWriteError(ctx.dm.app(), e)) ctx.ui.showMessage(ui::plainMessage(e.what()));
  });
  // A false result makes the caller count one refusal, and the loop goes on with the next group.
  return written.ok();
}

}  // namespace

int ORDENS_CREDITO(BookingContext& ctx, const EntityCode& EMPRESA, const std::string& MESD) {
  const std::int64_t empresa = EMPRESA.number();
  // MESD must be decimal text. std::stoi throws on text that is not a number, and it does so
  // before the transaction opens.
  const int month = std::stoi(MESD);
  db::Connection& conn = ctx.dm.Conexao.db();
  int failed = 0;
  db::Transaction scope(conn);
  {
    EntityLockGuard lock(ctx.dm, EMPRESA);
    // Both reach the month's rows from the entity's allocations and accounts ("+0", "||''"), not
    // through every entry of the city hall.
    std::vector<DayAccount> revenue =
        sums(conn,
             "select RECEIT.DTLAN, RECEIT.CONTA, RECEIT.CONTAD, SUM(VAREC) as varec FROM RECDIS "
             "INNER JOIN RECEIT ON RECEIT.FICHA=RECDIS.FICHA+0 WHERE EXTRACT(MONTH FROM "
             "RECEIT.DTLAN) = ? AND RECDIS.EMPRESA = ? GROUP BY RECEIT.DTLAN,RECEIT.CONTA, "
             "RECEIT.CONTAD",
             month, empresa);
    std::vector<DayAccount> orders =
        sums(conn,
             "select ORDCRE.DTLAN,ORDCRE.CONTA, ORDCRE.CONTAD, SUM(ORDCRE.VALOR) as valor FROM "
             "DESCON INNER JOIN ORDCRE ON ORDCRE.CONTA=DESCON.CONTA||'' WHERE EXTRACT(MONTH FROM "
             "ORDCRE.DTLAN)=? AND DESCON.EMPRESA=? GROUP BY ORDCRE.DTLAN,ORDCRE.CONTA,"
             "ORDCRE.CONTAD",
             month, empresa);
    for (const DayAccount& r : revenue) {
      const DayAccount* deposited = sameDayAndAccount(orders, r);
      // Example: revenue 150.004 with orders of 100.00 gives a missing amount of 50.00. With no
      // order, the whole revenue is used. When the orders exceed the revenue, the difference is
      // negative and is appended as it is.
      Currency missing = RoundToDecimals(2, deposited ? r.amount - deposited->amount : r.amount);
      // Only a matched group with no difference is skipped. A day and account with no order at all
      // still gets one, even when its amount rounds to 0.
      if (deposited && missing.isZero()) continue;
      if (!appendOrder(ctx, r, missing)) ++failed;
    }
    // The lock is restored inside the transaction, before the guard's block ends and before the
    // commit.
    lock.restore();
  }
  // Refused orders do not stop the commit, so the orders that were accepted are kept.
  scope.commit();
  return failed;
}

std::function<int(const EntityCode& empresa, int month)> CreditOrderReconciliation(app::TDM& dm,
                                                                                   ui::Port& ui) {
  // dm and ui are captured by reference, so both must outlive the returned function. The month is
  // passed as text because ORDENS_CREDITO parses MESD.
  return [&dm, &ui](const EntityCode& empresa, int month) {
    IncorporationDatasets datasets(dm);
    BookingContext ctx{dm, ui, datasets, empresa, {}};
    return ORDENS_CREDITO(ctx, empresa, std::to_string(month));
  };
}

}  // namespace incorpora::incorporation
