/*
 * Writes or rewrites the revenue entry (RECEIT) of one revenue allocation for one date, through
 * the cdsReceit dataset. GERARECEITA parses the date and returns early when the amount is 0 and no
 * entry exists for that allocation and date. Otherwise, inside a transaction and under the entity
 * lock, it opens the allocation's entries for that date. It edits the first one or appends a new
 * one, fills it with fillEntry, posts it and applies it. A refused apply is cancelled and reported
 * with revenueRefused.
 */
#include "incorporation/revenue_booking.h"

#include <optional>
#include <stdexcept>

#include "app/tdm.h"
#include "common/dates.h"
#include "incorporation/booking_context.h"
#include "incorporation/incorporation_datasets.h"
#include "incorporation/lock_guard.h"
#include "platform/db/transaction.h"
#include "platform/text/number_format.h"
#include "platform/ui/message.h"

namespace incorpora::incorporation {

namespace {

using text::Currency;

// The amount is shown with its sign flipped, formatted as "#,0.00".
ui::Message revenueRefused(const std::string& ficha, Currency varec) {
  return {"Atenção:<ERRO FICHA DA RECEITA  " + ficha +
              "> \rVALOR DA RECEITA:    " + text::formatFloat("#,0.00", -varec) +
              "\rAtenção: Verifique no final da incorporação quais fichas ficaram com "
              "divergencias! E incorpore manualmente!",
          ui::kApplicationTitle, ui::Icon::Information};
}

// Expects cds to already be in append or edit state. It sets every column it writes except NLANC.
void fillEntry(BookingContext& ctx, std::int64_t ficha, const std::string& conta, Currency varec,
               const text::Date& date, std::int64_t contad) {
  dataset::Dataset& cds = ctx.datasets.cdsReceit;
  cds.setValue("FICHA", ficha);
  // An allocation without a revenue code leaves the history as it was.
  auto name = ctx.dm.qrAtualiza.OpenOne(
      "SELECT B.NOMRE FROM RECDIS A INNER JOIN RECTAB B ON B.CODRE = A.CODRE WHERE A.FICHA = ?",
      {ficha});
  // Only the first row of the name query is used.
  if (name) cds.setValue("HISTO", (*name)[0]);
  cds.setValue("CONTA", conta);
  // A CONTAD of 0 is stored as null.
  cds.setValue("CONTAD", contad == 0 ? db::Value() : db::Value(contad));
  cds.setValue("DTLAN", date);
  cds.setValue("DTREC", date);
  cds.setValue("VAREC", varec);
}

}  // namespace

void GERARECEITA(BookingContext& ctx, const std::string& FICHA, const std::string& CONTA,
                 Currency VAREC, const std::string& DATA, std::int64_t CONTAD) {
  std::optional<text::Date> date = ParseDate(DATA);
  // The date is checked before any database work, so an invalid date changes nothing.
  if (!date) throw std::invalid_argument("'" + DATA + "' is not a valid date");
  const std::int64_t ficha = std::stoll(FICHA);
  const db::Params key{ficha, *date};
  // A month whose revenue became 0 sets its earlier entry to 0; without one there is nothing
  // to write.
  if (VAREC.isZero() &&
      !ctx.dm.qrAtualiza.OpenOne("SELECT 1 FROM RECEIT WHERE FICHA = ? AND DTLAN = ?", key))
    return;
  db::Transaction scope(ctx.dm.Conexao.db());
  {
    EntityLockGuard lock(ctx.dm, ctx.EMPRESASTR);
    dataset::Dataset& cds = ctx.datasets.cdsReceit;
    // Ordering by NLANC means that, when several entries exist for the date, the edit touches the
    // one with the lowest NLANC.
    ctx.datasets.open(cds, "WHERE FICHA = ? AND DTLAN = ? ORDER BY NLANC", key);
    if (cds.isEmpty()) {
      cds.append();
    } else {
      cds.edit();
    }
    fillEntry(ctx, ficha, CONTA, VAREC, *date, CONTAD);
    cds.post();
    // A count above 0 means the write was refused. The pending change is then cancelled, so the
    // entry keeps its earlier values.
    if (cds.applyUpdates(0) > 0) {
      cds.cancelUpdates();
      ctx.ui.showMessage(revenueRefused(FICHA, VAREC));
    }
    lock.restore();
  }
  // The commit runs even after a refusal.
  scope.commit();
}

}  // namespace incorpora::incorporation
