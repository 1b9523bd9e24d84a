/*
 * Writes a booking's payment orders, their links to installments and their bank movements through
 * the booking writers, reporting each refused write to the person. writeOrder yields the order's
 * ORDPG, either rewriting an existing order or inserting a new one. linkOrder and writeMovements
 * then hang the SUBORD link and the CHEQORD rows on that number. unlinkOrder drops an order's
 * links, and reopenOrder turns it back to open.
 */
#include "incorporation/writing/payment_order.h"

#include "app/application.h"
#include "app/tdm.h"
#include "app/write_error.h"
#include "incorporation/writing/booking_context.h"
#include "incorporation/writing/booking_writers.h"
#include "platform/db/transaction.h"
#include "platform/ui/message.h"

namespace incorpora::incorporation {

using text::Currency;

// Success means applyUpdates reported zero errors; on any error, the dataset's pending changes are
// discarded and false is returned.
bool applyStep(dataset::Dataset& cds, int maxErrors) {
  // The provider writes in a scope of its own inside the booking's: a refused step leaves
  // nothing behind.
  if (cds.applyUpdates(maxErrors) == 0) return true;
  cds.cancelUpdates();
  return false;
}

std::int64_t allocationCompany(BookingContext& ctx, std::int64_t ficha) {
  auto row = ctx.dm.qrAtualiza.OpenOne("SELECT A.EMPRESA FROM DESDIS A WHERE A.FICHA = ?", {ficha});
  // An allocation that is not found gives company 0.
  return row ? (*row)[0].asInt() : 0;
}

namespace {

// A movement's detail code of 0 means none.
db::Value detailCode(std::int64_t contad) { return contad == 0 ? db::Value() : db::Value(contad); }

void reportWriteError(BookingContext& ctx, const WriteResult& result) {
  result.report([&ctx](const std::exception& e) { app::ReportWriteError(ctx.dm.app(), e); });
}

void showCancelled(BookingContext& ctx, const WriteResult& result) {
  ctx.dm.app().ui().showMessage(ui::plainMessage("Atenção: O seguinte erro ocorreu: \r\r" +
                                                 result.message() + "\r\rOperação Cancelada !!!"));
}

// With paid unset, COMP is N and there is no DTPAG. With paid false, COMP is N and DTPAG takes the
// order's date. With paid true, COMP is S and DTPAG also takes the date.
Columns orderColumns(BookingContext& ctx, const OrderValues& values, std::optional<bool> paid) {
  Columns row{{"CODIF", values.codif},
              {"EMPRESA", values.empresa},
              {"DATAE", values.date},
              {"VENCI", values.date},
              {"PRODU", ctx.label},
              {"VALOR", values.amount},
              {"DESCO", Currency()},
              {"ANULA", Currency()},
              {"COMP", paid.value_or(false) ? "S" : "N"}};
  if (paid) row.emplace_back("DTPAG", values.date);
  return row;
}

// Rewrites the order's movements in CHEQORD order: the first carries the amount, the others
// are zeroed and numbered by their position; all or none (a savepoint when there are several).
bool rewriteMovements(BookingContext& ctx, const Movements& movements, const Columns& common,
                      text::Currency amount) {
  BookingWriters writers(ctx.dm.Conexao.db());
  std::optional<db::Transaction> scope;
  // With a single movement there is only one write, so no nested scope is opened.
  if (movements.size() > 1) scope.emplace(ctx.dm.Conexao.db());
  for (std::size_t i = 0; i < movements.size(); ++i) {
    Columns row = common;
    row.emplace_back("VALOR", i == 0 ? amount : Currency());
    // Example with three movements: the first gets the amount, while the second and third get
    // VALOR 0 and CHEQN "2" and "3".
    if (i > 0) row.emplace_back("CHEQN", std::to_string(i + 1));
    WriteResult written = writers.movements.update({movements[i]}, row);
    if (!written.ok()) {
      showCancelled(ctx, written);
      return false;
    }
  }
  if (scope) scope->commit();
  return true;
}

}  // namespace

std::optional<std::int64_t> writeOrder(BookingContext& ctx, std::optional<std::int64_t> existing,
                                       const OrderValues& values, std::optional<bool> paid) {
  BookingWriters writers(ctx.dm.Conexao.db());
  Columns row = orderColumns(ctx, values, paid);
  // An existing order is kept only when its update reached a row. An update that succeeds but
  // touches zero rows falls through and inserts a new order.
  if (existing) {
    WriteResult rewritten = writers.orders.update({*existing}, row);
    if (rewritten.ok() && rewritten.rows > 0) return existing;
    if (!rewritten.ok()) {
      reportWriteError(ctx, rewritten);
      return std::nullopt;
    }
  }
  // ORDPGSEQ 0 is added for the insert only; the new ORDPG comes back as the first value of the
  // write's key.
  row.insert(row.begin(), {"ORDPGSEQ", 0});
  WriteResult created = writers.orders.insert(row);
  if (created.ok()) return created.key.at(0).asInt();
  reportWriteError(ctx, created);
  return std::nullopt;
}

bool linkOrder(BookingContext& ctx, std::int64_t ordpg, std::int64_t pkemp, std::int64_t numsub,
               bool created) {
  // A freshly created order cannot have links yet, so the lookup is skipped. An existing order
  // with any SUBORD row counts as linked, whatever installment that row names.
  if (!created && ctx.dm.qrAtualiza.OpenOne("SELECT 1 FROM SUBORD WHERE ORDPG = ?", {ordpg}))
    return true;
  BookingWriters writers(ctx.dm.Conexao.db());
  WriteResult linked = writers.orderLinks.insert(
      {{"ORDPG", ordpg}, {"PKEMP", pkemp}, {"NUMSUB", numsub}, {"COMP", "N"}});
  if (!linked.ok()) reportWriteError(ctx, linked);
  return linked.ok();
}

void unlinkOrder(BookingContext& ctx, std::int64_t ordpg) {
  ctx.dm.qrAtualiza.ExecSQL("DELETE FROM SUBORD WHERE ORDPG = ?", {ordpg});
}

bool writeMovements(BookingContext& ctx, std::int64_t ordpg, const std::string& conta,
                    std::int64_t contad, const text::Date& date, text::Currency amount,
                    std::optional<Movements> known) {
  Columns common{{"CONTA", conta}, {"CONTAD", detailCode(contad)}, {"DTLAN", date}};
  // Movements passed in skip the lookup; otherwise the order's CHEQORD rows are read in key order,
  // so the lowest one gets the amount.
  Movements movements = known.value_or(Movements());
  if (!known)
    for (db::ResultSet rs = ctx.dm.qrAtualiza.Open(
             "SELECT CHEQORD FROM CHEQORD WHERE ORDPG = ? ORDER BY CHEQORD", {ordpg});
         rs.next();)
      movements.push_back(rs[0].asInt());
  if (!movements.empty()) return rewriteMovements(ctx, movements, common, amount);
  // A new movement is written as its order stood before it was marked: open.
  Columns row{{"CHEQORD", 0}, {"ORDPG", ordpg}, {"COMP", "N"}};
  row.insert(row.end(), common.begin(), common.end());
  row.emplace_back("CHEQN", "000000");
  row.emplace_back("VALOR", amount);
  BookingWriters writers(ctx.dm.Conexao.db());
  WriteResult written = writers.movements.insert(row);
  // Movement failures show the cancelled box, while order and link failures go through the
  // application's write-error report.
  if (!written.ok()) showCancelled(ctx, written);
  return written.ok();
}

void reopenOrder(BookingContext& ctx, std::int64_t ordpg) {
  // Only COMP goes back to N; the order's amount and DTPAG stay as written.
  ctx.dm.qrAtualiza.ExecSQL("UPDATE ORDPAG SET COMP='N' WHERE ORDPG=?", {ordpg});
}

}  // namespace incorpora::incorporation
