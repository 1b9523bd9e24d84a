/*
 * Runs the incorporation file generation from the form. FormShow lists the months up to the latest
 * one with ORDCAI entries, and lists the entities when there are at least two. btngerarClick
 * checks the entity, takes the per-database generation claim and shows a progress window. It then
 * runs the patrimonial-code checks, reads the year from CADCLI and hands over to run. run
 * recreates the staging tables, checks the monthly balances on the year's read, fills amendments
 * and months, exports the file set and offers the receipt. Findings are written to incorpa.txt in
 * the installation folder and shown as a report.
 */
#include "generator/frm_gera_arquivo.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/application.h"
#include "app/database_fault.h"
#include "app/drive.h"
#include "app/tdm.h"
#include "common/frm_aguarde_vista.h"
#include "common/month_names.h"
#include "common/problems_file.h"
#include "common/text_helpers.h"
#include "common/version.h"
#include "generator/amendments_fill.h"
#include "generator/entity_filter.h"
#include "generator/file_set_export.h"
#include "generator/generation_claim.h"
#include "generator/month_fill.h"
#include "generator/reports.h"
#include "generator/staging_tables.h"
#include "generator/written_set.h"
#include "platform/os/clock.h"
#include "platform/os/memory.h"
#include "platform/os/paths.h"

namespace incorpora::generator {
namespace {

// Pads to two digits for 0..99, e.g. 7 gives "07" and 12 gives "12".
std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

void TFrmGeraArquivo::ComboBox::Clear() {
  Items.clear();
  Select(-1);
}

void TFrmGeraArquivo::ComboBox::Select(int index) {
  ItemIndex = index;
  // An index outside Items, -1 included, leaves Text empty, so Text always matches the selected
  // item or nothing.
  Text = index >= 0 && index < static_cast<int>(Items.size()) ? Items[index] : "";
}

ui::Message TFrmGeraArquivo::message(std::string text, std::string caption, ui::Icon icon,
                                     ui::Buttons buttons) const {
  return ui::formMessage(kName, std::move(text), std::move(caption), icon, buttons);
}

void TFrmGeraArquivo::FormShow() {
  // The target folder starts empty on each show, so the "A:\" default never survives to a run
  // unless the folder picker returns it.
  ComboBox1.clear();
  auto last = dm_.qrAtualiza.OpenOne("SELECT MAX(EXTRACT(MONTH FROM DTLAN)) AS MES FROM ORDCAI");
  // A query that returns no row leaves months at 0 and the month list empty. With MES 3 the list
  // gets "01 - …", "02 - …" and "03 - …".
  int months = last ? static_cast<int>((*last)["MES"].asInt()) : 0;
  combomes.Clear();
  for (int i = 1; i <= months; ++i)
    combomes.Items.push_back(twoDigits(i) + " - " + MonthNames[i - 1]);
  Caption = "Módulo de Incorporação: Versão:" + Trim(ExeVersionText(""));
  dataset::Dataset& entities = dm_.OpenCDSAUX(
      "select distinct tabempresa.empresa,tabempresa.nome from desdis inner join tabempresa on "
      "tabempresa.empresa=desdis.empresa ");
  // With one entity or none, the combo is hidden and entityFilter returns an empty filter, so
  // btngerarClick demands no choice.
  if (entities.recordCount() < 2) {
    cmbentidade.Visible = false;
    return;
  }
  cmbentidade.Clear();
  cmbentidade.Visible = true;
  for (entities.first(); !entities.eof(); entities.next())
    cmbentidade.Items.push_back(entities.value("EMPRESA").asText() + "-" +
                                entities.value("NOME").asText());
}

void TFrmGeraArquivo::ComboBox1ButtonClick() {
  auto chosen = ui_.chooseFolder(ComboBox1);
  std::error_code ec;
  // A cancelled choice or a path that is not an existing directory clears the folder. The
  // error_code keeps is_directory from throwing.
  bool exists = chosen && std::filesystem::is_directory(os::nativePath(*chosen), ec);
  // Folder names keep their case: this file system tells "a" from "A".
  ComboBox1 = exists ? *chosen : "";
}

void TFrmGeraArquivo::btncancelarClick() { dm_.app().Terminate(); }

EntityFilter TFrmGeraArquivo::entityFilter() const {
  if (!cmbentidade.Visible || cmbentidade.ItemIndex < 0) return {};
  // For "12-Câmara" the filter gets "12". Text without '-' is taken whole, because find returns
  // npos.
  return EntityFilter(cmbentidade.Text.substr(0, cmbentidade.Text.find('-')));
}

std::filesystem::path TFrmGeraArquivo::problemsFile() const {
  return dm_.app().installation().folder / "incorpa.txt";
}

bool TFrmGeraArquivo::reportFindings(const Findings& findings, const std::string& text) {
  // The file is rewritten even when there are no findings, so it always holds the outcome of the
  // latest check. The report preview reads it back from disk.
  writeProblemsFile(problemsFile(), findings);
  if (findings.empty()) return false;
  ui_.showMessage(message(text, "Geração do Arquivo cancelada!", ui::Icon::None));
  ui_.previewReport(problemsReport(dm_.Conexao.db(), problemsFile()));
  return true;
}

bool TFrmGeraArquivo::CheckPatrimonialCodes() {
  // Empties the file before the findings are computed, so a check that throws does not leave an
  // earlier run's problems behind.
  writeProblemsFile(problemsFile(), {});
  return reportFindings(
      patrimonialCodeFindings(dm_.Conexao.db()),
      "Foram detectados alguns problemas que precisam ser resolvidos antes de gerar o arquivo!");
}

bool TFrmGeraArquivo::CheckMonthlyBalances(const YearSums& read) {
  writeProblemsFile(problemsFile(), {});
  return reportFindings(
      monthlyBalanceFindings(dm_.Conexao.db(), read),
      "Foram detectados alguns problemas que precisam ser resolvidos antes de gerar o Arquivo!");
}

void TFrmGeraArquivo::btngerarClick() {
  // Cleared first so every early return or failure leaves it false. It becomes true only at the
  // end of run.
  Generated = false;
  if (cmbentidade.Visible && cmbentidade.ItemIndex < 0) {
    ui::Message m = message("Informe uma entidade para geração do arquivo de incorporação!",
                            "Atenção", ui::Icon::Warning);
    m.owner = ui::Owner::application();
    ui_.showMessage(m);
    ActiveControl = "cmbentidade";
    return;
  }
  // The claim lives in this local until btngerarClick returns, on every path, and covers run. A
  // second run on the same database gets no claim and stops here.
  auto claim = GenerationClaim::take(dm_.Conexao.LibraryName, dm_.Conexao.Params);
  if (!claim) {
    ui_.showMessage(message(
        "Outra geração do arquivo de incorporação está em andamento nesta base de dados. Aguarde "
        "o término dela e tente novamente.",
        "Atenção", ui::Icon::Warning));
    return;
  }
  auto wait = std::make_unique<TfrmAguardeVista>(ui_);
  wait->Tag = TfrmAguardeVista::kTagWithProgress;
  // Starts from the selected month's index (2 for March, 0 when nothing is chosen). fillMonths
  // replaces it with the month count once filling begins.
  wait->Progress.Max = std::max(0, combomes.ItemIndex);
  wait->Show();
  wait->Repaint();
  // Returning here destroys the wait window and releases the claim. No staging table exists yet.
  if (CheckPatrimonialCodes()) return;
  auto client = dm_.qrAtualiza.OpenOne("SELECT MEXER FROM CADCLI");
  // Thrown outside the try below, so it leaves btngerarClick before any staging table is made.
  if (!client) throw std::runtime_error("O cadastro do cliente (CADCLI) não tem registro.");
  // The year comes from the first column as text. run converts it with stoi, and a non-numeric
  // value throws into the catch below.
  std::string year = (*client)[0].asText();
  if (Trim(combomes.Text).empty()) {
    ui_.showMessage(message("Especifique o mês de referência!", "Atenção", ui::Icon::None));
    combomes.DroppedDown = true;
    return;
  }
  try {
    // Any std::exception from run is shown with its text and the staging tables are dropped.
    // Exceptions raised before this point are not caught here.
    run(*wait, year);
  } catch (const std::exception& e) {
    ui_.showMessage(
        app::StoppedRunBox(e, message(std::string("O seguinte erro ocorreu:") + e.what(), "ATENÇÃO",
                                      ui::Icon::Information)));
    // Each table is dropped even when another is already gone.
    DropStagingTables(dm_.Conexao.db(), true);
  }
}

void TFrmGeraArquivo::run(TfrmAguardeVista& wait, const std::string& year) {
  EntityFilter filter = entityFilter();
  db::Connection& db = dm_.Conexao.db();
  RecreateStagingTables(db);
  // The month is the two-digit prefix of the item, so "03 - Março" gives 3.
  int month = std::stoi(combomes.Text.substr(0, 2));
  YearSums read(db, filter, std::stoi(year), month);
  // Balance problems stop the run before amendments or months are filled. The button then reads
  // "Fechar".
  if (CheckMonthlyBalances(read)) {
    btncancelar.Caption = "Fechar";
    return;
  }
  FillAmendments(db, filter);
  // The year's read is moved into the fill, so the months reuse the movements the balance check
  // already read instead of reading them again.
  fillMonths(wait, filter, std::move(read));
  // What the fill held goes before the set is written and read back.
  os::returnFreedMemory();
  btncancelar.Caption = "Fechar";
  btngerar.Enabled = false;
  // Only the exact folder "A:\" counts as a floppy. Its drive letter 'A' is checked for readiness
  // before anything is written.
  bool floppy = ComboBox1 == "A:\\";
  if (floppy && !DriveReady(dm_.app(), ComboBox1[0])) {
    ui_.showMessage(
        message("Disquete não foi encontrado no drive \"" + ComboBox1.substr(0, 1) + "\"!",
                "Atenção", ui::Icon::Error));
    return;
  }
  try {
    ExportFileSet(db, filter, std::stoi(year), month, ResolveDrivePath(dm_.app(), ComboBox1),
                  ExeVersionText(""));
  } catch (const GeneratedSetRefused& refused) {
    // Stricter than the checks above: what the city hall would refuse is not written at all.
    DropStagingTables(db, false);
    // The refused set's findings go through the same file and report as the earlier checks.
    // Generated stays false.
    reportFindings(
        RefusedSetFindings(refused),
        "Foram detectados alguns problemas que precisam ser resolvidos antes de gerar o Arquivo!");
    return;
  }
  // Reached only when the export succeeded, so Generated is true only after the whole file set was
  // written.
  DropStagingTables(db, false);
  Generated = true;
  offerReceipt(month, floppy);
}

void TFrmGeraArquivo::fillMonths(TfrmAguardeVista& wait, const EntityFilter& filter,
                                 YearSums read) {
  // Read before read is moved into MonthFill. For a lastMonth of 3, both bars run through 1, 2 and
  // 3, one step per filled month.
  const int month = read.lastMonth();
  Bar1.Max = month;
  wait.Progress.Max = month;
  MonthFill fill(dm_.Conexao.db(), filter, std::move(read));
  for (int m = 1; m <= month; ++m) {
    fill.fill(m);
    Bar1.Position = m;
    Bar1.Repaint();
    wait.Progress.Position = m;
    wait.Repaint();
  }
}

void TFrmGeraArquivo::offerReceipt(int month, bool floppy) {
  // month must be 1..12 to index MonthNames. Only a Yes answer previews the receipt, dated with
  // today's date.
  std::string name = "\"" + MonthNames[month - 1] + "\"";
  std::string text = floppy ? "Disquete de " + name + " foi gerado com sucesso!"
                            : "Arquivos de " + name + " foram gerados com sucesso!";
  text += " Imprimir comprovante de entrega!";
  if (ui_.showMessage(message(text, "Confirma?", ui::Icon::None, ui::Buttons::YesNo)) ==
      ui::Answer::Yes)
    ui_.previewReport(deliveryReceipt(dm_.Conexao.db(), month, os::today()));
}

}  // namespace incorpora::generator
