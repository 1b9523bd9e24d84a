#include "incorporation/carried_over/carried_over_reduction.h"

#include <optional>
#include <stdexcept>

#include "app/application.h"
#include "app/tdm.h"
#include "app/write_error.h"
#include "common/dates.h"
#include "common/rounding.h"
#include "incorporation/budget/annulment_commitment.h"
#include "incorporation/budget/booking_messages.h"
#include "incorporation/writing/booking_context.h"
#include "incorporation/writing/booking_writers.h"
#include "incorporation/writing/lock_guard.h"

namespace incorpora::incorporation {

namespace {

using text::Currency;
using text::Date;

class Reduction {
 public:
  Reduction(BookingContext& ctx, std::int64_t ficha, std::int64_t pkemp, Currency vadem,
            const Date& date, std::int64_t codif)
      : ctx_(ctx),
        ficha_(ficha),
        pkemp_(pkemp),
        vadem_(RoundToDecimals(2, vadem)),
        date_(date),
        codif_(codif) {}

  void run() {
    const db::Row found = read();
    // A group the entity carries for more than the city hall (a carried-over commitment it
    // typed in the year) gets the difference back: a negative annulment.
    Currency annul = RoundToDecimals(2, found["OPEN_BEFORE"].asCurrency()) - vadem_;
    std::optional<std::int64_t> earlier;
    if (!found["EARLIER"].isNull()) earlier = found["EARLIER"].asInt();
    if (annul.isZero() && !earlier) return;
    if (!write(earlier, annul, found)) return;
    if (found["LATER"].asInt() == 0) return;
    // DATAE+0: the date range would join the PKEMPA index and read most of a large DESPES.
    ctx_.dm.qrAtualiza.ExecSQL(
        "UPDATE DESPES SET VADEM=0 WHERE DATAE+0>? AND PKEMPA=? AND TPEM='AN'", {date_, pkemp_});
  }

 private:
  // The commitment's open amount before the day with its earlier annulments, this day's
  // annulment of an earlier run, whether later ones hold an amount, and the commitment's
  // classification and group. Dates are compared as "+0" so that the commitment's keys, not the
  // date index, find the rows.
  db::Row read() {
    std::string columns;
    for (const std::string& column : annulledClassification()) columns += ", O." + column;
    for (const char* column : kGroup) columns += std::string(", O.") + column;
    return *ctx_.dm.qrAtualiza.OpenOne(
        "SELECT (SELECT COALESCE(SUM(VADEM),0) FROM DESPES WHERE DATAE+0<? AND (PKEMP=? OR "
        "(PKEMPA=? AND TPEM='AN'))) OPEN_BEFORE, (SELECT FIRST 1 PKEMP FROM DESPES WHERE DATAE+0=? "
        "AND PKEMPA=? AND TPEM='AN') EARLIER, (SELECT COUNT(*) FROM DESPES WHERE DATAE+0>? AND "
        "PKEMPA=? AND TPEM='AN' AND VADEM IS DISTINCT FROM 0) LATER, O.PKEMP" +
            columns + " FROM RDB$DATABASE LEFT JOIN DESPES O ON O.PKEMP = ?",
        {date_, pkemp_, pkemp_, date_, pkemp_, date_, pkemp_, pkemp_});
  }

  // The commitment's classification, when it is there.
  static std::optional<Columns> classification(const db::Row& found) {
    if (found["PKEMP"].isNull()) return std::nullopt;
    Columns columns;
    for (const std::string& column : annulledClassification())
      columns.emplace_back(column, found[column]);
    return columns;
  }

  // One "AN" commitment per carried-over commitment and month, rewritten on a re-run. It
  // carries the commitment's group.
  bool write(std::optional<std::int64_t> existing, Currency annul, const db::Row& found) {
    BookingWriters writers(ctx_.dm.Conexao.db());
    Columns columns = annulmentCommitmentColumns(
        {pkemp_, ficha_, annul, codif_, date_, "Anulação de Restos a Pagar!"},
        classification(found));
    for (const char* column : kGroup) columns.emplace_back(column, found[column]);
    WriteResult written;
    if (existing) written = writers.commitments.update({*existing}, columns);
    if (!existing || (written.ok() && written.rows == 0)) {
      // A new one is numbered by the table (NEMPG 0).
      columns.insert(columns.begin(), {{"PKEMPA", pkemp_}, {"NEMPG", 0}});
      written = writers.commitments.insert(columns);
    }
    if (written.ok()) return true;
    // Reported as the write fails and again as it is reconciled.
    for (int i = 0; i < 2; ++i)
      written.report([this](const std::exception& e) { app::ReportWriteError(ctx_.dm.app(), e); });
    auto row = ctx_.dm.qrAtualiza.OpenOne("SELECT NEMPG FROM DESPES WHERE PKEMP = ?", {pkemp_});
    ctx_.ui.showMessage(commitmentAnnulmentRefused(std::to_string(ficha_),
                                                   row ? (*row)[0].asInt() : 0, pkemp_, annul));
    return false;
  }

  static constexpr const char* kGroup[] = {"CODLO_ANT", "CFPRO_ANT", "CATEC_ANT", "FRG", "FRC"};

  BookingContext& ctx_;
  std::int64_t ficha_;
  std::int64_t pkemp_;
  Currency vadem_;
  Date date_;
  std::int64_t codif_;
};

}  // namespace

void reduceCarriedOverCommitment(BookingContext& ctx, std::int64_t FICHA, std::int64_t PKEMP,
                                 Currency VADEM, const std::string& DATA, std::int64_t CODIF) {
  BookWithEntityUnlocked(ctx.dm, ctx.entity,
                         [&] { reduceWithinBooking(ctx, FICHA, PKEMP, VADEM, DATA, CODIF); });
}

void reduceWithinBooking(BookingContext& ctx, std::int64_t FICHA, std::int64_t PKEMP,
                         Currency VADEM, const std::string& DATA, std::int64_t CODIF) {
  std::optional<Date> date = ParseDate(DATA);
  if (!date) throw std::invalid_argument("'" + DATA + "' is not a valid date");
  Reduction(ctx, FICHA, PKEMP, VADEM, *date, CODIF).run();
}

}  // namespace incorpora::incorporation
