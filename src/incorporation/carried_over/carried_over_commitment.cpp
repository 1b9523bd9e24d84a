/*
 * Creates or rewrites one group's carried-over commitment in an allocation. GERAEMPENHO_RP builds
 * a GroupCommitment and runs it with the entity's lock lifted. run() first marks the allocation's
 * same-day "EX" commitments as "P" and reads the allocation together with the group's earlier-run
 * commitments in one statement. It then reopens and unlinks those commitments' orders and writes
 * the commitment, updating the first earlier one or inserting a new one. When the liquidated
 * amount is positive, it also writes liquidation number 1. Write failures are shown as messages,
 * not thrown; only an unparseable date throws, from the constructor.
 */
#include "incorporation/carried_over/carried_over_commitment.h"

#include <optional>
#include <stdexcept>

#include "app/tdm.h"
#include "app/write_error.h"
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

// An amount that rounds to 0.00 counts as not positive, and so does a negative one.
bool positive(Currency value) { return RoundToDecimals(2, value) > Currency(); }

// The allocation's columns a carried-over commitment copies.
struct Allocation {
  db::Value tipo;
  Currency satua;
};

// The group's commitment of an earlier run on the same day, rewritten.
struct Earlier {
  std::int64_t pkemp = 0;
  db::Value subem;
};

// Reads what the booking needs in one statement, writes the commitment and its first
// liquidation as values with one writer per table.
class GroupCommitment {
 public:
  // Both amounts are rounded to two decimals once, here, so later comparisons and the written
  // VADEM agree. An empty ANO_RESTO takes the year of DATA, which readEarlierRun and the written
  // columns then use.
  GroupCommitment(BookingContext& ctx, std::int64_t ficha, const CarriedOverGroup& group,
                  Currency empenhado, Currency liquidado, const std::string& data,
                  std::int64_t codif, const CarriedOverGroups& groups)
      : ctx_(ctx),
        writers_(ctx.dm.Conexao.db()),
        ficha_(ficha),
        group_(group),
        empenhado_(RoundToDecimals(2, empenhado)),
        liquidado_(RoundToDecimals(2, liquidado)),
        codif_(codif),
        groups_(groups) {
    std::optional<Date> date = ParseDate(data);
    if (!date) throw std::invalid_argument("'" + data + "' is not a valid date");
    date_ = *date;
    if (group_.ANO_RESTO.empty()) group_.ANO_RESTO = std::to_string(date_.year);
  }

  // freeEarlierRun runs even when nothing is committed, so a re-run with a zero amount still marks
  // and unlinks the earlier rows but writes nothing new. A missing allocation only warns: the
  // commitment is still written, without the allocation's columns.
  void run() {
    std::optional<Earlier> earlier = freeEarlierRun();
    if (!positive(empenhado_)) return;
    if (!allocation_) ctx_.ui.showMessage(extraAllocationMissing(std::to_string(ficha_)));
    std::optional<std::int64_t> pkemp = writeCommitment(earlier);
    if (pkemp && positive(liquidado_)) writeLiquidation(*pkemp, earlier.has_value());
  }

 private:
  // The group's commitments of an earlier run on the same day, their orders reopened and
  // unlinked; the first is rewritten. Reads the allocation with them.
  std::optional<Earlier> freeEarlierRun() {
    // The read below keeps only rows with INCORPORADO='P', so this marks every same-day "EX"
    // commitment of the allocation first, not just the group's. A NEMPG of 0 becomes 1 at the same
    // time.
    ctx_.dm.qrAtualiza.ExecSQL(
        // DATAE+0 here and in the read: the allocation's few rows by FICHA, not the month's end
        // by date.
        "UPDATE DESPES SET INCORPORADO='P',NEMPG= CASE WHEN NEMPG=0 THEN 1 ELSE NEMPG END  WHERE "
        "FICHA=? AND TPEM='EX'  AND DATAE+0=?",
        {ficha_, date_});
    std::optional<Earlier> first;
    // The LEFT JOINs from RDB$DATABASE always yield at least one row. Every row repeats the
    // allocation's columns, and PKEMP is null when the group has no earlier commitment.
    for (const db::Row& r : readEarlierRun()) {
      if (!r["FICHA"].isNull()) allocation_ = Allocation{r["TIPO"], r["SATUA"].asCurrency()};
      if (r["PKEMP"].isNull()) continue;
      std::int64_t pkemp = r["PKEMP"].asInt();
      // Rows come in PKEMP order, so the lowest key is the one rewritten. Orders are freed for
      // every earlier commitment that has links.
      if (!first) first = Earlier{pkemp, r["SUBEM"]};
      // LINKS is the commitment's EMPORD rows plus its SUBORD rows.
      if (r["LINKS"].asInt() > 0) freeOrders(pkemp);
    }
    // Kept only to name the commitment when its liquidation is refused; it is 0 there when there
    // was no earlier run.
    if (first) found_ = first->pkemp;
    return first;
  }

  std::vector<db::Row> readEarlierRun() {
    std::vector<db::Row> found;
    for (db::ResultSet rs = ctx_.dm.qrAtualiza.Open(
             "SELECT A.FICHA, A.TIPO, A.SATUA, D.PKEMP, D.SUBEM, (SELECT COUNT(*) FROM EMPORD E "
             "WHERE E.PKEMP = D.PKEMP) + (SELECT COUNT(*) FROM SUBORD S WHERE S.PKEMP = D.PKEMP) "
             "LINKS FROM RDB$DATABASE LEFT JOIN DESDIS A ON A.FICHA = ? LEFT JOIN DESPES D ON "
             "D.FICHA = ? AND D.ANO_RESTO = ? AND D.CATEC_ANT = ? AND D.CFPRO_ANT = ? AND "
             "D.CODLO_ANT = ? AND D.DATAE + 0 = ? AND D.INCORPORADO = 'P' ORDER BY D.PKEMP",
             {ficha_, ficha_, group_.ANO_RESTO, group_.CATEC, group_.CFPRO, group_.CODLO, date_});
         rs.next();)
      found.push_back(rs.row());
    return found;
  }

  // Reopens each order linked through either table, but deletes only the EMPORD links; the SUBORD
  // rows are left as they are.
  void freeOrders(std::int64_t pkemp) {
    for (const char* links :
         {"SELECT ORDPG FROM EMPORD WHERE PKEMP=?", "SELECT ORDPG FROM SUBORD WHERE PKEMP=?"})
      for (db::ResultSet orders = ctx_.dm.qraux.Open(links, {pkemp}); orders.next();)
        reopenOrder(ctx_, orders[0].asInt());
    ctx_.dm.qraux.ExecSQL("DELETE FROM EMPORD WHERE PKEMP=?", {pkemp});
  }

  // The columns the booking writes; a rewrite keeps its number and, when it has one, SUBEM.
  Columns commitmentColumns(const std::optional<Earlier>& earlier) const {
    Columns c;
    if (!earlier) c.emplace_back("NEMPG", 0);
    // The allocation's columns are written only when its DESDIS row was read. Otherwise these
    // columns keep their table values on a rewrite.
    if (allocation_) {
      c.insert(c.end(), {{"INCORPORADO", "P"},
                         {"VINGRUPO", groups_.VINGRUPO},
                         {"VINCODIGO", groups_.VINCODIGO},
                         {"EVGRUPO", "001"},
                         {"EVCODIGO", "001"},
                         {"SUBEMPENHADO", 0},
                         {"TIPO", allocation_->tipo}});
    }
    // The suite's other modules read a carried-over commitment's balance from SALDOSUB.
    c.insert(c.end(), {{"FASE", "3"},
                       {"FICHA", ficha_},
                       {"VADEM", empenhado_},
                       {"SALDOSUB", empenhado_},
                       {"SATUA", 0},
                       {"ANULA", 0},
                       {"VAPAG", 0},
                       {"TPEM", "EX"}});
    // A rewrite keeps a non-null SUBEM; an insert, or a rewrite whose SUBEM is null, gets "0".
    if (!earlier || earlier->subem.isNull()) c.emplace_back("SUBEM", "0");
    c.insert(c.end(), {{"CODIF", codif_},
                       {"DATAE", date_},
                       {"VENCI", date_},
                       {"DTLIQ", db::Value()},
                       {"LICIT", "DISPENSA"},
                       {"PRODU", produ()},
                       {"ANO_RESTO", group_.ANO_RESTO},
                       {"CODLO_ANT", group_.CODLO},
                       {"CFPRO_ANT", group_.CFPRO},
                       {"CATEC_ANT", group_.CATEC},
                       {"FRG", groups_.FONGRUPO}});
    return c;
  }

  std::string produ() const { return "Incorporação Inicial dos RP! " + ctx_.label; }

  std::optional<std::int64_t> writeCommitment(const std::optional<Earlier>& earlier) {
    Columns columns = commitmentColumns(earlier);
    // The rewrite keeps the earlier key. An insert returns the new key as the first column of
    // written.key.
    WriteResult written = earlier ? writers_.commitments.update({earlier->pkemp}, columns)
                                  : writers_.commitments.insert(columns);
    if (written.ok()) return earlier ? earlier->pkemp : written.key.at(0).asInt();
    // Reported as the write fails and again as it is reconciled.
    for (int i = 0; i < 2; ++i)
      written.report([this](const std::exception& e) { app::ReportWriteError(ctx_.dm.app(), e); });
    // With no allocation read, the refusal message names a SATUA of zero.
    Currency satua = allocation_ ? allocation_->satua : Currency();
    ctx_.ui.showMessage(
        commitmentRefused(std::to_string(ficha_), satua, empenhado_, std::string()));
    // An empty result makes run() skip the liquidation.
    return std::nullopt;
  }

  // The first liquidation, rewritten when the commitment was.
  void writeLiquidation(std::int64_t pkemp, bool rewritten) {
    // The first liquidation is always numbered 1, unpaid (VAPAG 0), and paid-dated on the same
    // day.
    Columns columns{{"PKEMP", pkemp},   {"INCORPORADO", "S"},  {"NUMSUB", 1},
                    {"PRODU", produ()}, {"DATAE", date_},      {"VENCI", date_},
                    {"DTPAG", date_},   {"VADEM", liquidado_}, {"VAPAG", 0}};
    WriteResult written;
    if (rewritten) written = writers_.liquidations.update({pkemp, 1}, columns);
    // When a rewrite's update matches no row, because the earlier commitment had no liquidation 1,
    // the row is inserted instead.
    if (written.ok() && written.rows == 0) written = writers_.liquidations.insert(columns);
    if (written.ok()) return;
    ctx_.ui.showMessage(ui::plainMessage(written.message()));
    ctx_.ui.showMessage(
        liquidationRefused(commitmentFacts(ctx_, std::to_string(ficha_), found_.value_or(0)),
                           liquidado_, std::string()));
  }

  BookingContext& ctx_;
  BookingWriters writers_;
  std::int64_t ficha_;
  CarriedOverGroup group_;
  Currency empenhado_, liquidado_;
  Date date_;
  std::int64_t codif_;
  CarriedOverGroups groups_;
  std::optional<Allocation> allocation_;
  std::optional<std::int64_t> found_;  // the group's commitment of an earlier run, rewritten
};

}  // namespace

// The constructor runs before the lock is lifted, so a bad DATA throws before anything is written.
void GERAEMPENHO_RP(BookingContext& ctx, std::int64_t FICHA, const CarriedOverGroup& group,
                    Currency EMPENHADO, Currency LIQUIDADO, const std::string& DATA,
                    std::int64_t CODIF, const CarriedOverGroups& groups) {
  GroupCommitment booking(ctx, FICHA, group, EMPENHADO, LIQUIDADO, DATA, CODIF, groups);
  BookWithEntityUnlocked(ctx.dm, ctx.entity, [&] { booking.run(); });
}

}  // namespace incorpora::incorporation
