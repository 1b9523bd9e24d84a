/*
 * Replaces one month of an entity's journal in CONDIA_TCE at the city hall. JournalMonth loads the
 * month's journal file while a wait window is shown, before any transaction opens. Inside one
 * transaction, with the entity's journal lock lifted, it deletes the entity's rows in the month's
 * date range, appends the in-month file rows, and adds missing chart accounts. It then restores
 * the lock and commits. A refused row makes run() return before commit().
 */
#include "incorporation/journal/journal.h"

#include <cstdio>
#include <optional>

#include "app/tdm.h"
#include "common/dates.h"
#include "common/frm_aguarde_vista.h"
#include "common/shared_rows.h"
#include "incorporation/writing/booking_context.h"
#include "incorporation/writing/incorporation_datasets.h"
#include "incorporation/writing/lock_guard.h"
#include "interchange/file_set.h"
#include "platform/db/transaction.h"
#include "platform/ui/message.h"

namespace incorpora::incorporation {

namespace {

using dataset::Dataset;
using text::Date;

// Only null values or empty text count as empty. A numeric zero is still copied.
bool isEmptyValue(const db::Value& v) {
  return v.isNull() || (v.kind() == db::Value::Kind::Text && v.asText().empty());
}

// Copies the file row's columns that the table has too, leaving empty ones at their defaults.
void copyColumns(const Dataset& from, Dataset& to, const std::function<bool(int)>& skip) {
  for (int f = 0; f < from.fieldCount(); ++f) {
    const db::Value& value = from.value(f);
    int target = to.findField(from.fields()[f].name);
    // Columns are matched by name, and file columns absent from the target are skipped.
    if (target < 0 || isEmptyValue(value) || skip(target)) continue;
    to.setValue(target, value);
  }
}

class JournalMonth {
 public:
  JournalMonth(BookingContext& ctx, const JournalRun& run, int month)
      : ctx_(ctx),
        run_(run),
        empresa_(ctx.entity.number()),
        first_{run.year, month, 1},
        last_{run.year, month, LastDayOfMonth(month, run.year)} {}

  // False when the database refused a row: the month is then left as it was.
  bool run() {
    // Loaded before the transaction, so an unreadable file propagates before anything is deleted.
    loadJournal();
    db::Transaction scope(ctx_.dm.Conexao.db());
    {
      EntityLockGuard lock(ctx_.dm, ctx_.entity, EntityLock::Journal);
      // Rows whose UG is a CADCLI company are never deleted, which keeps the city hall's own
      // journal.
      ctx_.dm.qrAtualiza.ExecSQL(
          "delete from condia_tce where DATAE>=? AND DATAE<=? AND UG=? AND UG NOT IN (SELECT "
          "EMPRESA FROM CADCLI)",
          {first_, last_, empresa_});
      // The guard's destructor restores the lock and swallows any error. commit() is not reached.
      if (!copyRows()) return false;
      addAccounts();
      // Restored inside the transaction, so the lock's return is committed with the month.
      lock.restore();
    }
    scope.commit();
    return true;
  }

 private:
  void loadJournal() {
    char mm[3];
    // A two-digit month plus its terminator fills the 3-byte buffer: 3 gives "03".
    std::snprintf(mm, sizeof mm, "%02d", first_.month);
    TfrmAguardeVista wait(ctx_.ui);
    wait.Lmens1 = std::string("Carregando XML do Diário... Mês:") + mm;
    wait.Show();
    run_.files->load(file_, interchange::journalFile(first_.month));
  }

  bool inMonth(const Dataset& row) const {
    const db::Value& day = row.value("DATAE");
    if (day.isNull()) return false;
    Date date = day.asDate();
    return first_ <= date && date <= last_;
  }

  // Every refused row is shown; a month missing one of them would not balance.
  bool copyRows() {
    // Record numbers are gathered first so that progress knows the total. An empty month only
    // warns: the delete above still commits and run() returns true.
    std::vector<int> rows;
    for (file_.first(); !file_.eof(); file_.next())
      if (inMonth(file_)) rows.push_back(file_.recNo());
    if (rows.empty()) {
      ctx_.ui.showMessage(
          {"Não foi encontrada movimentação do diário no arquivo de incorporação o "
           "mesmo deverá ser reincorporado futuramente!",
           "Atenção", ui::Icon::Warning});
    }
    Dataset& cds = ctx_.datasets.CdsCondia_tce;
    // The -1 filter opens CONDIA_TCE's columns for appending rather than loading its rows.
    ctx_.datasets.open(cds, "WHERE SEQUENCIA=-1");
    const int sequencia = cds.fieldIndex("SEQUENCIA");
    const int codif = cds.fieldIndex("CODIF");
    const int ug = cds.fieldIndex("UG");
    int position = 0;
    for (int recNo : rows) {
      file_.setRecNo(recNo);
      cds.append();
      // SEQUENCIA, CODIF and UG are not taken from the file. SEQUENCIA is then set to 0, UG is set
      // to the entity, and CODIF keeps its default.
      copyColumns(file_, cds, [&](int f) { return f == sequencia || f == codif || f == ug; });
      cds.setValue(sequencia, 0);
      cds.setValue(ug, empresa_);
      cds.setValue("INCORPA", "S");
      cds.post();
      run_.progress(++position, static_cast<int>(rows.size()));
    }
    // Each refused row goes to the dataset's skip handler, which shows it. Any refusal makes the
    // month fail.
    const int refused = cds.applyUpdates(-1);
    cds.cancelUpdates();
    return refused == 0;
  }

  // Accounts of the entity's journal up to the month's end that the chart lacks, from the
  // entity's own chart file when it sent one.
  void addAccounts() {
    // Without the accounts file, no accounts are added and the journal rows stay as copied.
    if (!run_.files->present(interchange::kAccountsFile)) return;
    LockSharedRegisters(ctx_.dm.Conexao.db());
    std::vector<std::string> missing;
    // Collects the distinct accounts used by the entity up to the month's end that conpla_tce
    // lacks.
    for (db::ResultSet rs = ctx_.dm.qrAtualiza.Open(
             "select distinct balco,titco from condia_tce where DATAE<=? AND UG=? and not exists "
             "(select 1 from conpla_tce b where condia_tce.balco=b.balco) ",
             {last_, empresa_});
         rs.next();)
      missing.push_back(rs[0].asText());
    Dataset& chart = ctx_.dm.OpenCDSAUX("select * from conpla_tce where balco = '1'");
    run_.files->load(file_, interchange::kAccountsFile);
    for (const std::string& balco : missing) {
      // Accounts missing from the file are left out without a message.
      if (!file_.locate("BALCO", {balco})) continue;
      chart.append();
      copyColumns(file_, chart, [](int) { return false; });
      chart.post();
    }
    // The result of the apply is not checked here, and leftover changes are dropped either way.
    if (chart.changeCount() > 0) chart.applyUpdates(-1);
    chart.cancelUpdates();
  }

  BookingContext& ctx_;
  const JournalRun& run_;
  std::int64_t empresa_;
  Date first_, last_;
  Dataset file_;
};

bool isCityHall(BookingContext& ctx) {
  // An entity counts as the city hall when its number is a CADCLI company.
  return ctx.dm.qrAtualiza.OpenOne("SELECT 1 FROM CADCLI WHERE EMPRESA=?", {ctx.entity.number()})
      .has_value();
}

}  // namespace

bool INCORPORA_DIARIO(BookingContext& ctx, const JournalRun& run, int month) {
  // Its rows would come back under its own company on every run.
  if (isCityHall(ctx)) return true;
  return JournalMonth(ctx, run, month).run();
}

bool JournalMonthIncorporated(db::Connection& conn, std::int64_t empresa, int month) {
  // Matches the month number in any year, since only EXTRACT(MONTH) is compared.
  return conn
      .queryOne(
          "SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM CONDIA_TCE WHERE "
          "EXTRACT(MONTH FROM DATAE) = ? AND UG = ? AND UG NOT IN (SELECT EMPRESA FROM CADCLI))",
          {month, empresa})
      .has_value();
}

}  // namespace incorpora::incorporation
