/*
 * Checks the verification window and its summary report. The first two tests book the city hall by
 * hand and prepare a TFrmChekInc over the entity's file, then compare the grids, the verdict and
 * the report text. The third runs January and February through the incorporation and expects every
 * budget row to agree. Reports go through QtReportRenderer to a PDF that is read back with
 * PdfText. Window grabs and PDFs are kept in the scratch folder, and also in INCORPORA_SCREENSHOTS
 * when that is set.
 */
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "gui/report_renderer.h"
#include "gui/verification_window.h"
#include "incorporation/incorporation_fixture.h"
#include "incorporation/run/booked_stages.h"
#include "platform/text/number_format.h"
#include "report_test_support.h"
#include "support/booked_city_hall.h"
#include "verification/comparison.h"

namespace incorpora::testing {
namespace {

using verification::Pair;

void Save(QWidget& window, const char* name) {
  window.grab().save(QString::fromStdString((scratchDir() / name).string()));
  if (const char* dir = std::getenv("INCORPORA_SCREENSHOTS"))
    window.grab().save(QString::fromStdString(std::string(dir) + "/" + name));
}

// The report as a PDF, kept in INCORPORA_SCREENSHOTS when set; returns its text.
std::string RenderReport(const report::Document& document, const char* name) {
  auto pdf = scratchDir() / name;
  gui::QtReportRenderer().renderPdf(document, pdf);
  if (const char* dir = std::getenv("INCORPORA_SCREENSHOTS"))
    std::filesystem::copy_file(pdf, std::string(dir) + "/" + name,
                               std::filesystem::copy_options::overwrite_existing);
  return PdfText(pdf);
}

class VerificationWindowTest : public BookedCityHallTest {
 protected:
  void save(QWidget& window, const char* name) { Save(window, name); }
};

// A row counts as marked when the font of its first cell is bold.
bool Bold(QTableWidget* grid, int row) { return grid->item(row, 0)->font().bold(); }

TEST_F(VerificationWindowTest, ShowsThePairsTheVerdictAndMarksTheFollowedRow) {
  book(2);
  // Raising every revenue amount booked under that one revenue code makes the code differ from the
  // file.
  db_->execute(
      "UPDATE RECEIT SET VAREC = VAREC + 1 WHERE FICHA IN (SELECT FICHA FROM RECDIS WHERE CODRE = "
      "'9999.00.0.0.01')");
  verification::TFrmChekInc form(dm(), ui);
  form.Prepare(folder2, 2, 2018);
  gui::VerificationWindow window(form);
  window.show();
  // Pending events run, so the window fills its grids and shows its differences list.
  QApplication::processEvents();

  EXPECT_EQ(window.windowTitle().toStdString(), "RESUMO INCORPORAÇÃO");
  // The hand-booked books have no journal and no carried-over commitments: those differ too, and
  // the list under the grids names every row that differs, the changed revenue among them.
  EXPECT_EQ(window.verdict->text().toStdString(), verification::VerdictText(form.Result));
  EXPECT_EQ(window.differences->count(), form.Result.differing());
  EXPECT_EQ(window.differences->findItems("RECEITA | 9999.00.0.0.01", Qt::MatchContains).size(), 1);
  EXPECT_TRUE(window.differences->isVisible());
  // Showing the window has already handed ui one report, which is rendered near the end of the
  // test.
  ASSERT_EQ(ui.reports().size(), 1u);
  // Four grid pairs indexed by Pair, each grid holding one row per record on its side.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(window.left[i]->rowCount(), form.Left(Pair(i)).recordCount()) << i;
    EXPECT_EQ(window.right[i]->rowCount(), form.Right(Pair(i)).recordCount()) << i;
  }

  // Moving in the left budget grid moves the right one to its row and marks it.
  QTableWidget* left = window.left[int(Pair::Budget)];
  QTableWidget* right = window.right[int(Pair::Budget)];
  ASSERT_GE(left->rowCount(), 2);
  // The last row first and then the first row, so the right grid has to follow in both directions.
  for (int row : {left->rowCount() - 1, 0}) {
    left->setCurrentCell(row, 0);
    QApplication::processEvents();
    // recNo counts from 1 and grid rows count from 0, so record 1 is row 0.
    int followed = form.cdsDespesa.recNo() - 1;
    // The two budget datasets stand on rows with the same CATEC.
    EXPECT_EQ(form.cdsDespesa.value("CATEC").asText(), form.Ent_Des.value("CATEC").asText());
    EXPECT_EQ(right->currentRow(), followed);
    // Only the followed row is bold; every other row of the right grid is not.
    for (int r = 0; r < right->rowCount(); ++r) EXPECT_EQ(Bold(right, r), r == followed) << r;
  }
  window.left[int(Pair::Revenue)]->setCurrentCell(0, 0);
  QApplication::processEvents();
  save(window, "verificacao.png");

  std::string text = RenderReport(ui.reports()[0], "resumo.pdf");
  for (const char* part :
       {"RESUMO DA INCOPORAÇÃO", "INFORMAÇÕES ACUMULADAS ATÉ O MÊS DE 2",
        "ENTIDADE:2-CAMARA MUNICIPAL DE VALE VERDE", "RECEITA ACUMULADA ARRECADAS NA ENTIDADE",
        "RECEITA ACUMULADA INCORPORADAS NA PREFEITURA", "DECRETOS SUPLEMENTAÇÃO - PREFEITURA",
        "Total Empenhado Incorporado"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;

  // BitBtn1 ends the form with Ok and empties cdsDespesa, leaving it no fields.
  window.BitBtn1->click();
  QApplication::processEvents();
  EXPECT_EQ(form.ModalResult, ui::Answer::Ok);
  EXPECT_EQ(form.cdsDespesa.fieldCount(), 0);
}

// Thousands of budget rows run over as many pages as they need, each page under the heading, the
// logo and its number of the total; the last rows, the totals and the amendments pair follow.
TEST_F(VerificationWindowTest, AReportOfThousandsOfRowsRunsOverNumberedPages) {
  book(2);
  // Every client row gets the generated logo, so each page draws one picture.
  db_->execute("UPDATE CADCLI SET LOGO = ?", {PngLogo()});
  verification::TFrmChekInc form(dm(), ui);
  form.Prepare(folder2, 2, 2018);
  // Load fills the datasets before the copies are appended. btnprintClick below then builds the
  // report from all of them.
  ASSERT_TRUE(form.Load());
  auto numbered = [](const char* amount) {
    return [amount](dataset::Dataset& ds, int i) {
      char unit[8];
      // Each copy gets unit Z with its index in five digits and an amount of 1; copy 2999, the
      // last, is Z02999.
      std::snprintf(unit, sizeof unit, "Z%05d", i);
      ds.setValue("CODLO", std::string(unit));
      ds.setValue(amount, text::Currency::fromInt(1));
    };
  };
  // 3000 copies on each side of the budget pair, enough for at least 20 pages.
  AppendCopies(form.Ent_Des, 3000, numbered("VADEM_ACUMULADO"));
  AppendCopies(form.cdsDespesa, 3000, numbered("VADEM"));
  // The sum of the accumulated amount over every Ent_Des row, copies included, as the report's
  // Total Empenhado line shows it.
  text::Currency committed;
  for (form.Ent_Des.first(); !form.Ent_Des.eof(); form.Ent_Des.next())
    committed += form.Ent_Des.value("VADEM_ACUMULADO").asCurrency();
  form.btnprintClick();
  ASSERT_EQ(ui.reports().size(), 1u);

  auto pdf = scratchDir() / "resumo-longo.pdf";
  std::string text = RenderReport(ui.reports()[0], "resumo-longo.pdf");
  // Each page ends with a form feed, so the number of feeds is the number of pages.
  int pages = Occurrences(text, "\f");
  ASSERT_GE(pages, 20);
  for (int page = 1; page <= pages; ++page)
    EXPECT_EQ(Occurrences(text, "Página " + std::to_string(page) + " de " + std::to_string(pages)),
              1)
        << page;
  EXPECT_EQ(Occurrences(text, "RESUMO DA INCOPORAÇÃO"), pages);
  EXPECT_EQ(Occurrences(text, "PREFEITURA MUNICIPAL DE VALE VERDE"), pages);
  EXPECT_EQ(PdfImages(pdf), pages);
  // The budget pair carries its titles onto every page it runs over.
  EXPECT_GE(Occurrences(text, "DESPESA ORÇAMENTÁRIA INCORP NA PREFEITURA"), pages - 1);

  // The search starts back from the second-last character, which skips the final page's own form
  // feed. The substring therefore starts at the feed just before the last page.
  std::string lastPage = text.substr(text.rfind('\f', text.size() - 2));
  // The last copy appears once on each side of the pair.
  EXPECT_EQ(Occurrences(lastPage, "Z02999"), 2) << lastPage;
  for (const char* part : {"Total Empenhado:", "Total Pago", "Total APagar", "Total Liquidado",
                           "Total Empenhado Incorporado", "DECRETOS SUPLEMENTAÇÃO", "- PREFEITURA",
                           "- ENTIDADE", "Decreto Nº"})
    EXPECT_NE(lastPage.find(part), std::string::npos) << part << "\n" << lastPage;
  std::string total = lastPage.substr(lastPage.find("Total Empenhado:"));
  // Only the first line after "Total Empenhado:" is searched, for the sum formatted with thousands
  // separators and two decimals.
  EXPECT_NE(total.substr(0, total.find('\n')).find(text::formatFloat("#,0.00", committed)),
            std::string::npos)
      << total;
}

class VerificationAfterARun : public IncorporationTest {};

// After real runs of January and February the window shows what the run booked beside the file:
// every budget group agrees, and the report sets both sides and their totals on A4.
TEST_F(VerificationAfterARun, ShowsTheBooksOfTheRunBesideTheFile) {
  start();
  // The run's stages are replaced by BookedStages over the same data module.
  form_->Stages = std::make_shared<incorporation::BookedStages>(*dm_, ui);
  for (int month : {1, 2}) {
    chooseMonth(month);
    // A fresh ScriptedUi for each month answers Yes to every question the run asks.
    ui = ui::ScriptedUi();
    ui.setStandingAnswer(ui::Answer::Yes);
    form_->btngerarClick();
    ASSERT_TRUE(form_->Incorporated) << month;
  }
  ui = ui::ScriptedUi();
  verification::TFrmChekInc form(*dm_, ui);
  form.Prepare(fileSetFolder(), 2, 2018);
  gui::VerificationWindow window(form);
  window.show();
  QApplication::processEvents();

  ASSERT_EQ(ui.reports().size(), 1u);
  // Only the rows of the DESPESA pair must agree; rows of the other pairs are not checked here.
  for (const auto& row : verification::Compare(form).rows) {
    if (row.pair == "DESPESA") {
      EXPECT_TRUE(row.agrees()) << row.key << " " << row.measure;
    }
  }
  for (Pair pair : {Pair::Revenue, Pair::Budget}) {
    EXPECT_GT(window.right[int(pair)]->rowCount(), 0) << int(pair);
    EXPECT_EQ(window.right[int(pair)]->rowCount(), form.Right(pair).recordCount()) << int(pair);
  }
  EXPECT_EQ(window.verdict->text().toStdString(), form.Verdict);
  EXPECT_EQ(form.Verdict, "Arquivo e prefeitura conferem: nenhuma diferença.");
  // With nothing differing, the differences list stays hidden.
  EXPECT_FALSE(window.differences->isVisible());
  window.left[int(Pair::Budget)]->setCurrentCell(0, 0);
  QApplication::processEvents();
  Save(window, "verificacao-incorporada.png");

  std::string text = RenderReport(ui.reports()[0], "resumo-incorporado.pdf");
  for (const char* part :
       {"INFORMAÇÕES ACUMULADAS ATÉ O MÊS DE 2", "DESPESA ORÇAMENTÁRIA INCORP NA PREFEITURA",
        "Total Empenhado:", "Total Empenhado Incorporado"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

}  // namespace
}  // namespace incorpora::testing
