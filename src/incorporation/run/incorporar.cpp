/*
 * Runs one month's incorporation once the gates have passed. INCORPORAR resets the run state from
 * the request, confirms the month, reads the unit's settings and runs the stages in a fixed order.
 * It then marks the month finished, and after any exit it always does the end-of-run work. The
 * monthMarked_ flag ties the pieces together: the month is marked unfinished before the first
 * stage changes the books and marked finished only at the very end, so any stop in between is
 * reported to the person.
 */
#include <exception>
#include <stdexcept>

#include "app/application.h"
#include "app/database_fault.h"
#include "app/tdm.h"
#include "common/dates.h"
#include "common/frm_aguarde_vista.h"
#include "common/month_marks.h"
#include "common/month_names.h"
#include "common/text_helpers.h"
#include "incorporation/journal/journal.h"
#include "incorporation/run/column_checks.h"
#include "incorporation/run/incorporation_run.h"
#include "incorporation/run/lock_advance.h"
#include "incorporation/run/reports.h"
#include "incorporation/writing/lock_guard.h"
#include "interchange/file_set.h"
#include "platform/db/transaction.h"

namespace incorpora::incorporation {
namespace {

// Wraps text in double quotes for the boxes; for example, Março becomes "Março".
std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

bool IncorporationRun::INCORPORAR() {
  view_->running(true);
  // Starts from a fresh context so nothing from an earlier run, such as its month or settings,
  // leaks into this one.
  Run = RunContext{};
  Run.folder = request_.folder;
  Run.files = Files;
  Run.FiscalYear = FiscalYear;
  Run.ExecutionLevel = ExecutionLevel;
  Run.entity = Entity;
  Run.journalOnly = request_.journalOnly;
  // The stages check for cancellation and report status through these callbacks, which reach the
  // observer of the current request.
  Run.checkCancel = [this] { checkCancel(); };
  Run.status = [this](const std::string& text) { view_->status(text); };
  Run.repaint = [this] { view_->repaint(); };
  {
    // The wait box lives only inside this block and is gone before the run's first question.
    TfrmAguardeVista wait(ui_);
    wait.Show();
  }
  bool completed = false;
  // Cleared before the steps so that a run stopping early never warns about a month it did not
  // mark.
  monthMarked_ = false;
  // Cancellations and failures end quietly with completed still false. Any other exception does
  // the same closing work and then reaches the caller.
  try {
    completed = runSteps();
  } catch (const RunCancelled&) {
  } catch (const RunFailed&) {
  } catch (...) {
    tellUnfinished();
    endOfRunWork();
    view_->running(false);
    throw;
  }
  // A declined confirmation also lands here; tellUnfinished stays silent then because no month was
  // marked.
  if (!completed) tellUnfinished();
  endOfRunWork();
  view_->running(false);
  return completed;
}

bool IncorporationRun::confirmOpening() {
  std::string text;
  // A chosen month is announced as accumulated up to that month; otherwise the file's own last
  // month is used.
  if (request_.month > 0) {
    SelectedMonth = request_.month;
    text = "Será incorporado o montante acumulado até o mes de " +
           inQuotes(MonthNames[SelectedMonth - 1]) + "! Deseja continuar?";
  } else {
    SelectedMonth = chosenMonth();
    text = "O arquivo contém informações acumuladas até o mes de " +
           inQuotes(MonthNames.at(SelectedMonth - 1)) + "! Deseja continuar?";
  }
  // Set before the question so that the verification screen gets the month even when the person
  // answers No.
  Run.month = SelectedMonth;
  return ui_.showMessage(formBox(text, "Confirma a incorporação?", ui::Icon::None,
                                 ui::Buttons::YesNo)) == ui::Answer::Yes;
}

// Up to the stages: errors here go to the application's handler after the end-of-run work.
bool IncorporationRun::runSteps() {
  if (!confirmOpening()) return false;
  std::string codlo = Run.files->unit();
  Run.codlo = codlo;
  // FiscalYear must be numeric text, or std::stoi throws and INCORPORAR rethrows after its closing
  // work.
  int year = std::stoi(FiscalYear);
  Run.MonthEndText = FormatDate({year, Run.month, LastDayOfMonth(Run.month, year)});

  // The company must be known before the update below, which is limited to that company.
  readCompany(codlo);
  {
    // Orders marked as complementary that no longer belong to a commitment lose the mark. The
    // lift, the update and the restore commit together: a kill never leaves the lock lifted.
    // The links' ORDPG is never null, so NOT EXISTS keeps NOT IN's answer and finds the links by
    // their index instead of reading every link of the city hall for each order.
    db::Transaction scope(dm_.Conexao.db());
    // Restored before the commit, so the lifted lock and the update are applied together or not at
    // all.
    EntityLockGuard lock(dm_, Entity);
    dm_.qrAtualiza.ExecSQL(
        "UPDATE ORDPAG SET COMP='N' WHERE  EMPRESA=? AND COMP='S'  AND NOT EXISTS (SELECT 1 "
        "FROM EMPORD WHERE EMPORD.ORDPG = ORDPAG.ORDPG) AND NOT EXISTS (SELECT 1 FROM SUBORD "
        "WHERE SUBORD.ORDPG = ORDPAG.ORDPG)",
        {Run.settings.EMPRESA});
    lock.restore();
    scope.commit();
  }
  // Re-reads the same CONFIG row in full, including EMPRESA again, for the checks and stages that
  // follow.
  readSettings(codlo);
  if (!supplierAndAccountSet()) return false;
  auto name = dm_.qrAtualiza.OpenOne("SELECT NOME AS NOME FROM TABEMPRESA WHERE EMPRESA=?",
                                     {Run.settings.EMPRESA});
  Run.runLabel = "INCORPORAÇÃO/" + (name ? (*name)["NOME"].asText() : std::string());
  // A journal-only run never marks the month, so its stops are never reported as leaving the books
  // incomplete.
  if (!Run.journalOnly) {
    MarkMonth(dm_.Conexao.db(), Run.settings.EMPRESA, Run.month, MonthState::Unfinished,
              Run.folder);
    monthMarked_ = true;
  }
  // Runs again in endOfRunWork, so allocations are synced both before and after the stages.
  Stages->syncAllocations(Run);
  Stages->raiseNegativeCommitments(Run);
  return bookTheMonth();
}

// From here on every error ends the run through the general error path.
bool IncorporationRun::bookTheMonth() {
  try {
    // The journal-only path skips every book stage, the INCORPORADO flag, the lock advance and the
    // month marks.
    if (Run.journalOnly) {
      journalOnlyRun();
      return true;
    }
    Stages->incorporateDecrees(Run, view_->bars.BAR3);
    budgetRows();
    Stages->incorporateExtraBudget(Run, view_->bars.BAR2);
    // A bar the extra-budget stage moved at all is shown as full; a bar left at 0 stays at 0.
    if (view_->bars.BAR2.Position != 0) view_->bars.BAR2.Position = view_->bars.BAR2.Max;
    // Writes the pending datasets of the stages above before the carried-over commitments are
    // booked.
    finalApply();
    Stages->incorporateCarriedOver(Run, view_->bars.BAR4);
    // Any earlier month missing its journal is booked first, and then the current month's journal.
    journalOfEarlierMonths();
    Stages->incorporateJournal(Run, Run.month, view_->bars.BAR5);
    dm_.qrAtualiza.ExecSQL("UPDATE TABEMPRESA SET INCORPORADO='S' WHERE EMPRESA=?",
                           {Run.settings.EMPRESA});
    offerAmendments();
    Stages->reconcileCreditOrders(Run);
    showEnd();
    // Locks move only after every stage has run and the end box has been shown.
    advanceLocks();
    MarkMonth(dm_.Conexao.db(), Run.settings.EMPRESA, Run.month, MonthState::Finished, Run.folder);
    monthMarked_ = false;
    return true;
  } catch (const std::exception& e) {
    ui_.showMessage(
        app::StoppedRunBox(e, formBox(std::string("O seguinte erro ocorreu:") + e.what(),
                                      "INCORPORAÇÃO CANCELADA!", ui::Icon::Information)));
    return false;
  }
}

// The entity's company of the unit's settings row; 0 without one.
void IncorporationRun::readCompany(const std::string& codlo) {
  auto row = dm_.qrAtualiza.OpenOne("SELECT * FROM CONFIG WHERE CODLO=?", {codlo});
  // A missing row or a null EMPRESA gives company 0.
  Run.settings.EMPRESA = row && !(*row)["EMPRESA"].isNull() ? (*row)["EMPRESA"].asInt() : 0;
  Entity = EntityCode{Run.settings.EMPRESA};
  Run.entity = Entity;
}

// Without a row the values stay empty: the supplier check that follows sends the person to the
// settings.
void IncorporationRun::readSettings(const std::string& codlo) {
  std::optional<db::Row> row;
  try {
    row = dm_.qrAtualiza.OpenOne(
        "SELECT EMPRESA,CONTA,CONTAD,TIPO,BALCO,ADM,CODIF,NOMECODLO FROM CONFIG WHERE CODLO=?",
        {codlo});
  } catch (const std::exception& e) {
    ui_.showMessage(ui::plainMessage(
        "Entre nas configurações da incorporação e verifique se todas as informações estão "
        "configuradas. O seguinte erro ocorreu:" +
        std::string(e.what())));
    // The settings screen opens before the error is passed on, so the person can fix the row.
    view_->openSettings(false);
    throw;
  }
  SettingsRow& s = Run.settings;
  if (!row) {
    // Keeps only the company read earlier and empties the other fields, so the supplier check
    // fails.
    s = SettingsRow{.EMPRESA = s.EMPRESA};
    return;
  }
  // When the row exists, this overwrites the company taken by readCompany.
  s.EMPRESA = (*row)["EMPRESA"].asInt();
  s.CONTA = (*row)["CONTA"].asText();
  // A detail code of 0 means none.
  if (!(*row)["CONTAD"].isNull() && (*row)["CONTAD"].asInt() != 0)
    s.CONTAD = (*row)["CONTAD"].asInt();
  s.TIPO = (*row)["TIPO"].asText();
  s.BALCO = (*row)["BALCO"].asText();
  s.ADM = (*row)["ADM"].asText();
  s.CODIF = (*row)["CODIF"].asText();
  s.NOMECODLO = (*row)["NOMECODLO"].asText();
  Entity = EntityCode{s.EMPRESA};
  Run.entity = Entity;
}

bool IncorporationRun::supplierAndAccountSet() {
  std::string entity = inQuotes(Run.settings.NOMECODLO);
  std::string text;
  // The supplier is checked before the account, so only the first missing value is reported.
  if (Trim(Run.settings.CODIF).empty()) {
    text =
        "Fornecedor não informado, verifique! As configurações serão abertas para "
        "verificação! Clique na entidade " +
        entity + " e no botão alterar e informe o Fornecedor na configuração!";
  } else if (Trim(Run.settings.CONTA).empty()) {
    text =
        "Conta de incorporação da entidade não informada, verifique! As configurações serão "
        "abertas para verificação! Clique na entidade " +
        entity + " e no botão alterar e informe a Conta na configuração!";
  } else {
    return true;
  }
  ui_.showMessage(appBox(text, "Atenção", ui::Icon::Warning));
  view_->openSettings(false);
  return false;
}

// Loads the month's budget rows from the summary file, leaving out the codes the filter names.
void IncorporationRun::budgetRows() {
  dataset::Dataset rows;
  Run.files->load(
      rows, interchange::kSummaryFile,
      "CODLO<>'99*' AND CODRE<>'9999*' AND NOT CODRE='1723*' AND MES=" + std::to_string(Run.month));
  CheckLiqAcumulado(ui_, rows);
  // From the second month on, a first pass annuls earlier commitments for every row that has a
  // unit code, and then a second pass books each row. Bar1 is reused for both passes, so its Max
  // is reset between them.
  if (Run.month > 1) {
    view_->bars.Bar1.Max = rows.recordCount();
    for (rows.first(); !rows.eof(); rows.next()) {
      checkCancel();
      if (!rows.value("CODLO").asText().empty()) Stages->annulEarlierCommitments(Run, rows);
      view_->bars.Bar1.Position = rows.recNo();
    }
  }
  view_->bars.Bar1.Max = rows.recordCount();
  for (rows.first(); !rows.eof(); rows.next()) {
    checkCancel();
    Stages->bookBudgetRow(Run, rows);
    view_->bars.Bar1.Position = rows.recNo();
  }
}

void IncorporationRun::finalApply() {
  // Any error undoes the whole apply: the scope rolls back unless committed.
  db::Transaction apply(dm_.Conexao.db());
  // Adds up the error counts that applyUpdates returns for each dataset with pending changes.
  int errors = 0;
  for (dataset::Dataset* ds : Stages->pendingDatasets())
    if (ds->changeCount() > 0) errors += ds->applyUpdates(0);
  // With any error, the box is shown and the scope closes without a commit, so no dataset's
  // changes are kept; the run then continues.
  if (errors > 0)
    ui_.showMessage(
        formBox("Ocorreram erros durante a incorporação do mês: " + std::to_string(Run.month) +
                    ". Favor entrar em contato com o suporte do sistema!",
                "Atenção!", ui::Icon::Information));
  else
    apply.commit();
}

void IncorporationRun::journalOfEarlierMonths() {
  // For example, with month 4 and only month 2 missing a journal, month 2 is announced and booked
  // while months 1 and 3 are skipped.
  for (int m = 1; m < Run.month; ++m) {
    if (JournalMonthIncorporated(dm_.Conexao.db(), Run.settings.EMPRESA, m)) continue;
    ui_.showMessage(formBox("Não existe incorporação do Diário para o mês: " + std::to_string(m) +
                                ", Para continuar o sistema irá incorporar o mês específico!",
                            "Atenção!", ui::Icon::Information));
    Stages->incorporateJournal(Run, m, view_->bars.BAR5);
  }
}

void IncorporationRun::journalOnlyRun() {
  // Month 1 has no earlier months, so no question is asked.
  if (Run.month > 1) {
    ui::Message again =
        appBox("Deseja incorporar a movimentação do diário dos meses anteriores novamente?",
               "Atenção", ui::Icon::None, ui::Buttons::YesNo);
    // No is the default, so pressing Enter books only the earlier months that are missing.
    again.defaultButton = ui::Answer::No;
    if (ui_.showMessage(again) == ui::Answer::Yes) {
      for (int m = 1; m < Run.month; ++m) Stages->incorporateJournal(Run, m, view_->bars.BAR5);
    } else {
      journalOfEarlierMonths();
    }
  }
  Stages->incorporateJournal(Run, Run.month, view_->bars.BAR5);
  showEnd();
}

void IncorporationRun::offerAmendments() {
  int year = std::stoi(FiscalYear);
  std::string first = FormatDate({year, Run.month, 1});
  // Takes amendments of kinds 2 and 3 dated from the first to the last day of the month.
  Run.files->load(
      cdsAltdo, interchange::kAmendmentsFile,
      "(IE='2' OR IE='3') and DTLAN>='" + first + "' AND DTLAN<='" + Run.MonthEndText + "'");
  // With no amendments, nothing is shown.
  if (cdsAltdo.isEmpty()) return;
  if (ui_.showMessage(formBox("Foram encontradas alterações de dotação no mes de " +
                                  MonthNames[Run.month - 1] +
                                  " e que deverão ser incorporadas manualmente! Deseja visualizar "
                                  "essas alterações?",
                              "Confirma?", ui::Icon::None, ui::Buttons::YesNo)) == ui::Answer::Yes)
    ui_.previewReport(ppaltdo(dm_.Conexao.db(), cdsAltdo, Run.month));
}

void IncorporationRun::showEnd() {
  ui_.showMessage(
      formBox("FIM DA INCORPORAÇÃO DO MES DE " + inQuotes(MonthNames[Run.month - 1]) + ".",
              "Atenção", ui::Icon::None));
}

void IncorporationRun::advanceLocks() {
  int year = std::stoi(FiscalYear);
  text::Date monthEnd{year, Run.month, LastDayOfMonth(Run.month, year)};
  // The box appears only when a journal lock existed and was moved.
  if (AdvanceEntityLocks(dm_, Run.settings.EMPRESA, monthEnd))
    ui_.showMessage(
        appBox("Trava de segurança contra alterações no DIÁRIO-AUDESP foi alterada "
               "até " +
                   inQuotes(FormatDate(monthEnd)) + "!",
               "SEGURANÇA AUDESP", ui::Icon::Warning));
}

// A run that changed the books and stopped says so; the mark stays until a run of the month ends.
void IncorporationRun::tellUnfinished() {
  // Only a run that marked its month and did not clear the mark reaches the message.
  if (!monthMarked_) return;
  ui_.showMessage(formBox("A incorporação do mês de " + inQuotes(MonthNames[Run.month - 1]) +
                              " não terminou e os livros da entidade ficaram incompletos! "
                              "Incorpore o mês novamente para completá-los.",
                          "Atenção", ui::Icon::Warning));
}

// After every exit from the opening confirmation on, whatever the outcome.
void IncorporationRun::endOfRunWork() {
  // The verification screen opens even after a declined confirmation or a failure, with the month
  // set in confirmOpening.
  Stages->syncAllocations(Run);
  cdsAltdo.close();
  // The bars as the stages left them, each at its end, while the verification screen is open.
  view_->repaint();
  if (!request_.journalOnly) view_->openVerification(Run.folder, Run.month, Run.files);
}

}  // namespace incorpora::incorporation
