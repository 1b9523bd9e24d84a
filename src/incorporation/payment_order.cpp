/*
 * Each writer opens its dataset filtered on one order, appends or edits, posts, then hands the
 * changes to applyStep. A refused step is undone and its pending changes dropped, leaving earlier
 * steps in place. markOrder and reopenOrder update ORDPAG directly through qrAtualiza, outside any
 * dataset.
 */
#include "incorporation/payment_order.h"

#include "app/tdm.h"
#include "incorporation/booking_context.h"
#include "incorporation/booking_scope.h"
#include "incorporation/incorporation_datasets.h"

namespace incorpora::incorporation {

bool applyStep(BookingContext& ctx, dataset::Dataset& cds, int maxErrors) {
  // The provider undoes a refused row by itself; several rows need a savepoint of their own.
  std::optional<StepSavepoint> step;
  // A single change gets no savepoint. Two or more are wrapped so that a later refusal also undoes
  // the rows already written.
  if (cds.changeCount() > 1) step.emplace(ctx.dm.Conexao.db());
  bool written = cds.applyUpdates(maxErrors) == 0;
  if (step && written) step->keep();
  if (step && !written) step->undo();
  // Dropping the refused changes lets the next open of this dataset start from the database.
  if (!written) cds.cancelUpdates();
  return written;
}

std::int64_t allocationCompany(BookingContext& ctx, std::int64_t ficha) {
  auto row = ctx.dm.qrAtualiza.OpenOne("SELECT A.EMPRESA FROM DESDIS A WHERE A.FICHA = ?", {ficha});
  // No DESDIS row for the allocation gives 0.
  return row ? (*row)[0].asInt() : 0;
}

std::optional<std::int64_t> writeOrder(BookingContext& ctx, std::optional<std::int64_t> existing,
                                       const OrderValues& values) {
  dataset::Dataset& cds = ctx.datasets.cdsOrdPag;
  // With no existing order the key -1 is used, and an empty result leads to an append below.
  ctx.datasets.open(cds, "WHERE ORDPAG.ORDPG = ?", {existing.value_or(-1)});
  if (cds.isEmpty()) {
    cds.append();
  } else {
    cds.edit();
  }
  cds.setValue("CODIF", values.codif);
  cds.setValue("EMPRESA", values.empresa);
  cds.setValue("DATAE", values.date);
  cds.setValue("VENCI", values.date);
  cds.setValue("PRODU", ctx.label);
  cds.setValue("VALOR", values.amount);
  // DESCO and ANULA are reset and COMP set to 'N' on every rewrite, so an edited order comes back
  // unpaid.
  cds.setValue("DESCO", 0);
  cds.setValue("ANULA", 0);
  cds.setValue("COMP", "N");
  cds.post();
  if (!applyStep(ctx, cds, 0)) return std::nullopt;
  return cds.value("ORDPG").asInt();
}

bool linkOrder(BookingContext& ctx, std::int64_t ordpg, std::int64_t pkemp, std::int64_t numsub) {
  dataset::Dataset& cds = ctx.datasets.cdsSubOrd;
  ctx.datasets.open(cds, "WHERE SUBORD.ORDPG = ?", {ordpg});
  // An existing link is kept as it is and counts as success without a write.
  if (!cds.isEmpty()) return true;
  cds.append();
  cds.setValue("PKEMP", pkemp);
  cds.setValue("ORDPG", ordpg);
  cds.setValue("NUMSUB", numsub);
  cds.setValue("COMP", "N");
  cds.post();
  return applyStep(ctx, cds, 0);
}

bool writeMovements(BookingContext& ctx, std::int64_t ordpg, const std::string& conta,
                    std::int64_t contad, const text::Date& date, text::Currency amount) {
  dataset::Dataset& cds = ctx.datasets.cdsCheqOrd;
  ctx.datasets.open(cds, "WHERE CHEQORD.ORDPG = ?", {ordpg});
  // A detail code of 0 means none.
  db::Value detail = contad == 0 ? db::Value() : db::Value(contad);
  auto fill = [&](const db::Value& value) {
    cds.setValue("CONTA", conta);
    cds.setValue("CONTAD", detail);
    cds.setValue("DTLAN", date);
    cds.setValue("VALOR", value);
  };
  if (cds.isEmpty()) {
    cds.append();
    fill(amount);
    // A new order gets a single movement with cheque number "000000".
    cds.setValue("CHEQN", "000000");
    cds.post();
  } else {
    for (cds.first(); !cds.eof(); cds.next()) {
      cds.edit();
      // Only the first row keeps the amount. With three rows, the second and third get 0 and CHEQN
      // "2" and "3".
      if (cds.recNo() == 1) {
        fill(amount);
      } else {
        fill(0);
        cds.setValue("CHEQN", std::to_string(cds.recNo()));
      }
      cds.post();
    }
  }
  return applyStep(ctx, cds, 0);
}

void markOrder(BookingContext& ctx, std::int64_t ordpg, bool paid, const text::Date& date) {
  // paid writes 'S'. The payment date is written in both cases.
  ctx.dm.qrAtualiza.ExecSQL("UPDATE ORDPAG SET COMP=?, DTPAG=? WHERE ORDPG=?",
                            {paid ? "S" : "N", date, ordpg});
}

void reopenOrder(BookingContext& ctx, std::int64_t ordpg) {
  ctx.dm.qrAtualiza.ExecSQL("UPDATE ORDPAG SET COMP='N' WHERE ORDPG=?", {ordpg});
}

}  // namespace incorpora::incorporation
