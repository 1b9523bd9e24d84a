#include "incorporation/revenue/revenue_booking.h"

#include <optional>
#include <stdexcept>

#include "app/tdm.h"
#include "app/write_error.h"
#include "common/dates.h"
#include "incorporation/writing/booking_context.h"
#include "incorporation/writing/lock_guard.h"
#include "incorporation/writing/table_writer.h"
#include "platform/db/transaction.h"
#include "platform/text/number_format.h"
#include "platform/ui/message.h"

namespace incorpora::incorporation {

namespace {

using text::Currency;

ui::Message revenueRefused(const std::string& ficha, Currency varec) {
  return {"Atenção:<ERRO FICHA DA RECEITA  " + ficha +
              "> \rVALOR DA RECEITA:    " + text::formatFloat("#,0.00", -varec) +
              "\rAtenção: Verifique no final da incorporação quais fichas ficaram com "
              "divergencias! E incorpore manualmente!",
          ui::kApplicationTitle, ui::Icon::Information};
}

// The day's entry of the allocation (the first by NLANC) and the allocation's revenue name: its
// code's name, or the code itself when the code has none, so that the entry always says what it
// is.
struct Found {
  db::Value nlanc, name;
};

Found find(BookingContext& ctx, const db::Params& key) {
  auto row = ctx.dm.qrAtualiza.OpenOne(
      "SELECT (SELECT FIRST 1 NLANC FROM RECEIT WHERE FICHA = ? AND DTLAN = ? ORDER BY NLANC), "
      "(SELECT FIRST 1 COALESCE(NULLIF(B.NOMRE, ''), A.CODRE) FROM RECDIS A INNER JOIN RECTAB B "
      "ON B.CODRE = A.CODRE WHERE A.FICHA = ?) FROM RDB$DATABASE",
      {key.at(0), key.at(1), key.at(0)});
  return {(*row)[0], (*row)[1]};
}

// An allocation without a revenue code leaves the history as it was.
Columns entry(const Found& found, std::int64_t ficha, const std::string& conta, Currency varec,
              const text::Date& date, std::int64_t contad) {
  Columns c;
  if (found.nlanc.isNull()) c.emplace_back("NLANC", 0);
  c.emplace_back("FICHA", ficha);
  if (!found.name.isNull()) c.emplace_back("HISTO", found.name);
  c.insert(c.end(), {{"CONTA", conta},
                     {"CONTAD", contad == 0 ? db::Value() : db::Value(contad)},
                     {"DTLAN", date},
                     {"DTREC", date},
                     {"VAREC", varec}});
  return c;
}

}  // namespace

void GERARECEITA(BookingContext& ctx, const std::string& FICHA, const std::string& CONTA,
                 Currency VAREC, const std::string& DATA, std::int64_t CONTAD) {
  std::optional<text::Date> date = ParseDate(DATA);
  if (!date) throw std::invalid_argument("'" + DATA + "' is not a valid date");
  const std::int64_t ficha = std::stoll(FICHA);
  const Found found = find(ctx, {ficha, *date});
  // A month whose revenue became 0 sets its earlier entry to 0; without one there is nothing
  // to write.
  if (VAREC.isZero() && found.nlanc.isNull()) return;
  db::Transaction scope(ctx.dm.Conexao.db());
  {
    EntityLockGuard lock(ctx.dm, ctx.entity);
    TableWriter entries(ctx.dm.Conexao.db(), "RECEIT", {"NLANC"});
    Columns columns = entry(found, ficha, CONTA, VAREC, *date, CONTAD);
    WriteResult written =
        found.nlanc.isNull() ? entries.insert(columns) : entries.update({found.nlanc}, columns);
    if (!written.ok()) {
      // Reported as the write fails and again as it is reconciled.
      for (int i = 0; i < 2; ++i)
        written.report([&ctx](const std::exception& e) { app::ReportWriteError(ctx.dm.app(), e); });
      ctx.ui.showMessage(revenueRefused(FICHA, VAREC));
    }
    lock.restore();
  }
  scope.commit();
}

}  // namespace incorpora::incorporation
