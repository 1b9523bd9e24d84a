/*
 * Writes one entity amendment line into the city hall's DESALD table. GERAALTDO runs an
 * AmendmentWriter through BookWithEntityUnlocked. The writer first picks the target decree. For a
 * supplement this may be the companion decree DECRETO + kCompanionDecreeOffset, which is created
 * when absent. It then opens the row to write, fills it and applies it. A refused apply shows the
 * allocation's current balance and the error, and the writer returns false.
 */
#include "incorporation/amendments/amendment_booking.h"

#include <optional>

#include "app/tdm.h"
#include "common/amendment_rules.h"
#include "common/dates.h"
#include "common/rounding.h"
#include "common/shared_rows.h"
#include "incorporation/amendments/amendment_messages.h"
#include "incorporation/writing/incorporation_datasets.h"
#include "incorporation/writing/lock_guard.h"
#include "incorporation/writing/payment_order.h"

namespace incorpora::incorporation {

namespace {

using dataset::Dataset;

// Kinds 1, 8 and 9 count as supplements; only they can move to a companion decree or take over a
// row typed at the city hall.
bool supplement(int ie) { return ie == 1 || ie == 8 || ie == 9; }

class AmendmentWriter {
 public:
  AmendmentWriter(BookingContext& ctx, const Amendment& a)
      : ctx_(ctx), ds_(ctx.datasets), a_(a), empresa_(ctx.entity.number()) {}

  bool run() {
    std::optional<std::int64_t> target = targetDecree();
    if (!target) return false;
    openRow(*target);
    Dataset& cds = ds_.cdsDesald;
    cds.setValue("DESALD_INCORPA", a_.NLANC);
    cds.setValue("DECRETO", *target);
    cds.setValue("FICHA", a_.FICHA);
    cds.setValue("DTLAN", a_.DTLAN);
    cds.setValue("IE", a_.IE);
    cds.setValue("VALOR", RoundToDecimals(2, a_.VALOR));
    cds.post();
    ds_.MERRO.clear();
    if (applyStep(cds, 0)) return true;
    // SATUA is read only for the refusal box; with no DESDIS row the balance shows as a default
    // Currency.
    auto satua = ctx_.dm.qrAtualiza.OpenOne("select satua from desdis where ficha=?", {a_.FICHA});
    ctx_.ui.showMessage(amendmentRefused(std::to_string(a_.FICHA),
                                         satua ? (*satua)[0].asCurrency() : text::Currency(),
                                         a_.DECRETONUM, FormatDate(a_.DTLAN), a_.VALOR, ds_.MERRO));
    return false;
  }

 private:
  // The decree the row goes to; none when the companion's number belongs to some other decree.
  std::optional<std::int64_t> targetDecree() {
    if (!supplement(a_.IE)) return a_.DECRETO;
    auto first = ctx_.dm.qrAtualiza.OpenOne(
        "select FIRST 1 IE from desald where DESALD_INCORPA IS NULL AND decreto=? ORDER BY IE",
        {a_.DECRETO});
    // The lowest kind among the decree's city-hall amendments (DESALD_INCORPA null) decides. No
    // row, a null kind or the line's own kind keeps the decree; e.g. city-hall kinds 2 and 8 give
    // 2, so a kind-8 supplement goes to the companion.
    if (!first || (*first)[0].isNull() || (*first)[0].asInt() == a_.IE) return a_.DECRETO;
    const std::int64_t companion = a_.DECRETO + kCompanionDecreeOffset;
    // The shared registers are locked before the companion is looked up, so lookup and creation
    // happen under the lock.
    LockSharedRegisters(ctx_.dm.Conexao.db());
    Dataset& cds = ds_.cdsCadDecreto;
    ds_.open(cds, "WHERE DECRETO = ?", {companion});
    // A missing companion is created with its number as both key and DECRETONUM, of type D.
    if (cds.isEmpty()) {
      cds.append();
      cds.setValue("DECRETO", companion);
      cds.setValue("DECRETONUM", companion);
      cds.setValue("DECRETOTIPO", "D");
      cds.setValue("DTLAN", a_.DTLAN);
      cds.setValue("HISTORICO", "Incorporação de Entidade");
      cds.post();
      applyStep(cds, -1);
      return companion;
    }
    // An existing companion is used only if CompanionDecree accepts its number and type; otherwise
    // a box is shown and nothing is written.
    if (CompanionDecree(companion, cds.value("DECRETONUM").asInt(),
                        cds.value("DECRETOTIPO").asText()))
      return companion;
    ctx_.ui.showMessage(companionDecreeTaken(companion, a_.DECRETONUM, a_.NLANC));
    return std::nullopt;
  }

  // The row this line wrote before, else a supplement typed at the city hall for the same
  // allocation, decree and kind (taken over), else a new one.
  void openRow(std::int64_t target) {
    Dataset& cds = ds_.cdsDesald;
    // A row already carrying this line's NLANC for the company is edited, so a re-run rewrites it
    // instead of adding another.
    ds_.open(cds, "WHERE DESDIS.EMPRESA = ? AND DESALD.DESALD_INCORPA = ?", {empresa_, a_.NLANC});
    if (!cds.isEmpty()) {
      cds.edit();
      return;
    }
    if (supplement(a_.IE)) {
      ds_.open(cds, "WHERE DESALD.FICHA = ? AND DESALD.DECRETO = ? AND DESALD.IE = ?",
               {a_.FICHA, target, a_.IE});
      // Only a city-hall row not yet linked to an entity line is taken over; otherwise the line
      // gets a new row.
      if (!cds.isEmpty() && cds.value("DESALD_INCORPA").isNull()) {
        cds.edit();
        return;
      }
    }
    cds.append();
  }

  BookingContext& ctx_;
  IncorporationDatasets& ds_;
  const Amendment& a_;
  std::int64_t empresa_;
};

}  // namespace

bool GERAALTDO(BookingContext& ctx, const Amendment& amendment) {
  // written starts false, so the result is true only if the writer ran and its row was applied.
  bool written = false;
  BookWithEntityUnlocked(ctx.dm, ctx.entity,
                         [&] { written = AmendmentWriter(ctx, amendment).run(); });
  return written;
}

}  // namespace incorpora::incorporation
