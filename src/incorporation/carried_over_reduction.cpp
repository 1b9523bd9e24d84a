/*
 * Books the annulment that brings a carried-over commitment's open balance before a date down to a
 * target amount. reduceCarriedOverCommitment parses the date and runs a Reduction inside
 * BookWithEntityUnlocked. run sums the commitment and its earlier annulments, writes or rewrites
 * the day's single 'AN' commitment through BookingWriters and copies the group columns onto it.
 * Then it zeroes the commitment's later annulments.
 */
#include "incorporation/carried_over_reduction.h"

#include <optional>
#include <stdexcept>

#include "app/application.h"
#include "app/tdm.h"
#include "app/write_error.h"
#include "common/dates.h"
#include "common/rounding.h"
#include "incorporation/annulment_commitment.h"
#include "incorporation/booking_context.h"
#include "incorporation/booking_messages.h"
#include "incorporation/booking_writers.h"
#include "incorporation/lock_guard.h"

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
    Currency open = openBefore();
    // The annulment is the excess over the target and is never negative: open 1000.00 with vadem_
    // 750.00 gives 250.00, while vadem_ 1200.00 gives 0.
    Currency annul = vadem_ < open ? open - vadem_ : Currency();
    auto earlier = ctx_.dm.qrAtualiza.OpenOne(
        "SELECT PKEMP FROM DESPES WHERE DATAE=? AND PKEMPA=? AND TPEM='AN'", {date_, pkemp_});
    // When an annulment already exists this day, a zero amount is still written, so a re-run
    // lowers it to zero.
    if (annul.isZero() && !earlier) return;
    // A refused write returns before later annulments are zeroed; openBefore for any later date
    // would sum these, since they fall before it.
    if (!write(earlier ? std::optional((*earlier)[0].asInt()) : std::nullopt, annul)) return;
    // DATAE+0: the date range would join the PKEMPA index and read most of a large DESPES.
    ctx_.dm.qrAtualiza.ExecSQL(
        "UPDATE DESPES SET VADEM=0 WHERE DATAE+0>? AND PKEMPA=? AND TPEM='AN'", {date_, pkemp_});
  }

 private:
  Currency openBefore() {
    auto row = ctx_.dm.qrAtualiza.OpenOne(
        "SELECT COALESCE(SUM(VADEM),0) FROM DESPES WHERE DATAE<? AND (PKEMP=? OR (PKEMPA=? AND "
        "TPEM='AN'))",
        {date_, pkemp_, pkemp_});
    // COALESCE makes the sum return one row, 0 when nothing matches, so the row is read unchecked.
    return RoundToDecimals(2, (*row)[0].asCurrency());
  }

  // One "AN" commitment per carried-over commitment and month, rewritten on a re-run.
  bool write(std::optional<std::int64_t> existing, Currency annul) {
    BookingWriters writers(ctx_.dm.Conexao.db());
    Columns columns = annulmentCommitmentColumns(
        {pkemp_, ficha_, annul, codif_, date_, "Anulação de Restos a Pagar!"},
        annulledClassificationOf(ctx_.dm, pkemp_));
    WriteResult written;
    if (existing) written = writers.commitments.update({*existing}, columns);
    // An update that touched no row, its target gone, falls through to an insert; an update that
    // failed does not.
    if (!existing || (written.ok() && written.rows == 0)) {
      // A new one is numbered by the table (NEMPG 0).
      columns.insert(columns.begin(), {{"PKEMPA", pkemp_}, {"NEMPG", 0}});
      written = writers.commitments.insert(columns);
      existing = written.ok() ? std::optional(written.key.at(0).asInt()) : std::nullopt;
    }
    if (!written.ok()) {
      // Reported as the write fails and again as it is reconciled.
      for (int i = 0; i < 2; ++i)
        written.report(
            [this](const std::exception& e) { app::ReportWriteError(ctx_.dm.app(), e); });
      // NEMPG of the carried-over commitment for the message, 0 when it is not found.
      auto row = ctx_.dm.qrAtualiza.OpenOne("SELECT NEMPG FROM DESPES WHERE PKEMP = ?", {pkemp_});
      ctx_.ui.showMessage(commitmentAnnulmentRefused(std::to_string(ficha_),
                                                     row ? (*row)[0].asInt() : 0, pkemp_, annul));
      return false;
    }
    copyGroup(*existing);
    return true;
  }

  // The group's columns, which the form's select leaves out.
  void copyGroup(std::int64_t annulment) {
    std::string set;
    db::Params params;
    // Each subselect takes pkemp_ once, so five pkemp_ parameters precede the annulment's key for
    // the WHERE, matching the placeholder order.
    for (const char* column : {"CODLO_ANT", "CFPRO_ANT", "CATEC_ANT", "FRG", "FRC"}) {
      set += std::string(set.empty() ? "" : ",") + column + "=(SELECT O." + column +
             " FROM DESPES O WHERE O.PKEMP=?)";
      params.push_back(pkemp_);
    }
    params.push_back(annulment);
    ctx_.dm.qrAtualiza.ExecSQL("UPDATE DESPES SET " + set + " WHERE PKEMP=?", params);
  }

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
  std::optional<Date> date = ParseDate(DATA);
  // Parsed before the Reduction exists, so a bad date throws without any lock call.
  if (!date) throw std::invalid_argument("'" + DATA + "' is not a valid date");
  Reduction reduction(ctx, FICHA, PKEMP, VADEM, *date, CODIF);
  BookWithEntityUnlocked(ctx.dm, ctx.EMPRESASTR, [&] { reduction.run(); });
}

}  // namespace incorpora::incorporation
