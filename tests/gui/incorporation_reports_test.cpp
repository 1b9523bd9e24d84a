/*
 * Renders the incorporation reports, and a table bound by hand, through the Qt renderer to PDF and
 * checks the extracted text. It checks page numbering against the total, headings repeated on
 * every page, masked values in Brazilian notation, and group headers, footers and totals. Each
 * report test starts from a fresh city hall database. The amendment tests load the generated file
 * set's amendment packet and filter it to types 2 and 3. Pages are counted as form feeds in the
 * extracted text, so every per-page check compares an occurrence count with that number.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "common/problems_file.h"
#include "gui/report_renderer.h"
#include "incorporation/run/reports.h"
#include "platform/dataset/packet.h"
#include "platform/report/table_binding.h"
#include "report_test_support.h"
#include "support/file_sets.h"
#include "support/test_database.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;

// Where a PDF goes: INCORPORA_SCREENSHOTS when set, to be looked at.
fs::path output(const std::string& name) {
  const char* dir = std::getenv("INCORPORA_SCREENSHOTS");
  // An empty variable counts as unset, so the scratch folder is used instead.
  fs::path folder = dir && *dir ? fs::path(dir) : scratchDir();
  fs::create_directories(folder);
  return folder / name;
}

TEST(IncorporationReports, TheProblemsReportNumbersItsPagesOfTheTotalUnderTheClientsHeading) {
  auto db = freshCityHallDatabase();
  db->execute("UPDATE CADCLI SET LOGO = ?", {PngLogo()});
  fs::path problems = scratchDir() / "config.txt";
  std::vector<std::string> lines;
  // 150 lines are enough to need at least two pages, which the assertion below requires before it
  // checks the numbering.
  for (int i = 1; i <= 150; ++i)
    lines.push_back("LOCAL:010101 - FUNCIONAL:01.031.0001.2001 - LINHA " + std::to_string(i));
  writeProblemsFile(problems, lines);
  fs::path pdf = output("relatorio-problemas.pdf");
  gui::QtReportRenderer().renderPdf(incorporation::relatorio(*db, problems), pdf);
  std::string text = PdfText(pdf);
  int pages = Occurrences(text, "\f");
  ASSERT_GE(pages, 2);
  // Each page must show "Página n de total" exactly once; with 3 pages that is Página 1 de 3,
  // Página 2 de 3 and Página 3 de 3.
  for (int page = 1; page <= pages; ++page)
    EXPECT_EQ(Occurrences(text, "Página " + std::to_string(page) + " de " + std::to_string(pages)),
              1);
  EXPECT_EQ(Occurrences(text, "PROBLEMAS DETECTADOS"), pages);
  EXPECT_EQ(Occurrences(text, "PREFEITURA MUNICIPAL DE VALE VERDE"), pages);
  EXPECT_EQ(Occurrences(text, "Orçamento Programa"), pages);
  // The last problem line must still be printed after the page breaks.
  EXPECT_NE(text.find("LINHA 150"), std::string::npos);
  // The logo is drawn on every page.
  EXPECT_EQ(PdfImages(pdf), pages);
}

TEST(IncorporationReports, TheAmendmentListShowsTheMonthTheTypeAndTheMaskedValue) {
  auto db = freshCityHallDatabase();
  copyGeneratedFileSet(3, scratchDir() / "emendas");
  dataset::Dataset cdsAltdo = dataset::loadPacket(scratchDir() / "emendas" / "INCORPAD.XML");
  // Only rows with IE 2 or 3 reach the report, and the filter applies once filtering is switched
  // on.
  cdsAltdo.setFilter("(IE='2' OR IE='3')");
  cdsAltdo.setFiltered(true);
  fs::path pdf = output("lista-alteracoes.pdf");
  // The month passed is 12, which the title prints as DEZEMBRO.
  gui::QtReportRenderer().renderPdf(incorporation::ppaltdo(*db, cdsAltdo, 12), pdf);
  std::string text = PdfText(pdf);
  EXPECT_NE(text.find("LISTA DE ALTERAÇÕES DE DOTAÇÃO DA ENTIDADE EFETUADAS NO MES DE DEZEMBRO"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Pag 01"), std::string::npos);
  // Values pass through the mask with a dot for thousands and a comma for decimals, as in
  // -7.546,62.
  for (const char* expected : {"Nº Lanc.", "Categoria Econômica", "Funcional", "Tipo", "18/10/2018",
                               "-7.546,62", "AN EXECUT", "-1.109,85", "AN LEGISL"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

TEST(IncorporationReports, ALongAmendmentListRunsOverNumberedPages) {
  auto db = freshCityHallDatabase();
  copyGeneratedFileSet(3, scratchDir() / "emendas-longas");
  dataset::Dataset cdsAltdo = dataset::loadPacket(scratchDir() / "emendas-longas" / "INCORPAD.XML");
  cdsAltdo.setFilter("(IE='2' OR IE='3')");
  cdsAltdo.setFiltered(true);
  // 400 copies numbered NLANC 90000 to 90399 push the list past three pages. The last copy's
  // number marks the final row.
  AppendCopies(cdsAltdo, 400, [](dataset::Dataset& ds, int i) {
    ds.setValue("NLANC", db::Value(std::int64_t{90000 + i}));
  });
  fs::path pdf = output("lista-alteracoes-longa.pdf");
  gui::QtReportRenderer().renderPdf(incorporation::ppaltdo(*db, cdsAltdo, 12), pdf);
  std::string text = PdfText(pdf);
  int pages = Occurrences(text, "\f");
  ASSERT_GE(pages, 3);
  for (int page = 1; page <= pages; ++page)
    EXPECT_EQ(Occurrences(text, (page < 10 ? "Pag 0" : "Pag ") + std::to_string(page)), 1) << page;
  EXPECT_EQ(Occurrences(text, "LISTA DE ALTERAÇÕES DE DOTAÇÃO DA ENTIDADE"), pages);
  EXPECT_EQ(Occurrences(text, "Categoria Econômica"), pages);
  // Searching back from size minus 2 skips a form feed that ends the text. The slice therefore
  // starts at the feed before the last page.
  std::string lastPage = text.substr(text.rfind('\f', text.size() - 2));
  EXPECT_NE(lastPage.find("90399"), std::string::npos) << lastPage;
}

TEST(ReportTables, GroupsTotalAndSideBySideTablesShareTheirLines) {
  dataset::Dataset ds;
  dataset::FieldDef group;
  group.name = "GRUPO";
  group.size = 10;
  dataset::FieldDef amount;
  amount.name = "VALOR";
  amount.type = dataset::FieldType::Fixed;
  amount.size = 14;
  amount.scale = 2;
  ds.addField(group);
  ds.addField(amount);
  // Group A holds 10.5 and -2, and group B holds 1000. So A sums to 8,50, B to 1.000,00, and the
  // grand total is 1.008,50.
  for (auto [group, value] : {std::pair{"A", "10.5"}, {"A", "-2"}, {"B", "1000"}}) {
    ds.append();
    ds.setValue("GRUPO", group);
    ds.setValue("VALOR", text::Currency::parse(value));
    ds.post();
  }
  report::BoundColumn name;
  name.column = {"Grupo", 0, 30};
  name.field = "GRUPO";
  report::BoundColumn value;
  value.column = {"Valor", 30, 30, report::Align::Right};
  value.field = "VALOR";
  value.mask = "#,0.00;-#,0.00";
  // Marking the column as summed is what puts its values into the group footers and the TOTAL
  // line.
  value.summed = true;
  report::Grouping byGroup{
      .fields = {"GRUPO"},
      .header = [](const dataset::Dataset& d) { return "GRUPO " + d.value("GRUPO").asText(); },
      .footerCaption = "Soma"};
  // Groups rows on GRUPO, with a header built from the current row and a Soma footer. The last
  // argument adds a TOTAL line over VALOR.
  report::Table left = report::bindTable(ds, {name, value}, {byGroup}, {{"TOTAL", "VALOR", 1}});
  using Kind = report::TableRow::Kind;
  std::vector<std::pair<Kind, std::vector<std::string>>> rows;
  for (const auto& row : left.rows) rows.emplace_back(row.kind, row.cells);
  EXPECT_EQ(rows, (std::vector<std::pair<Kind, std::vector<std::string>>>{
                      {Kind::GroupHeader, {"GRUPO A", ""}},
                      {Kind::Data, {"A", "10,50"}},
                      {Kind::Data, {"A", "-2,00"}},
                      {Kind::GroupFooter, {"Soma", "8,50"}},
                      {Kind::GroupHeader, {"GRUPO B", ""}},
                      {Kind::Data, {"B", "1.000,00"}},
                      {Kind::GroupFooter, {"Soma", "1.000,00"}},
                      {Kind::Total, {"TOTAL", "1.008,50"}}}));

  report::Table right = report::bindTable(ds, {name, value});
  // Moving the second table to start at 110 lets both tables print in the same detail band, side
  // by side.
  right.left = 110;
  report::Document doc;
  doc.title = "Lado a lado";
  doc.header.height = 10;
  doc.detail.elements = {left, right};
  fs::path pdf = output("lado-a-lado.pdf");
  gui::QtReportRenderer().renderPdf(doc, pdf);
  std::string text = PdfText(pdf);
  // The first data line of each table on one printed line.
  std::size_t line = text.find("GRUPO A");
  ASSERT_NE(line, std::string::npos) << text;
  // The right table has no grouping, so its first data row, A 10,50, should share a printed line
  // with the left table's GRUPO A header.
  std::string first = text.substr(line, text.find('\n', line) - line);
  EXPECT_NE(first.find("10,50"), std::string::npos) << text;

  // Groups nest; a one-line group is its first row with the group's sums.
  ds.append();
  ds.setValue("GRUPO", "A");
  ds.setValue("VALOR", text::Currency::parse("7"));
  ds.post();
  // Indexing on GRUPO puts the new A row of 7 next to the other A rows, so group A becomes one run
  // of 10.5, -2 and 7.
  ds.setIndexFieldNames("GRUPO");
  report::Grouping perGroupLine{.fields = {"GRUPO"}, .oneLine = true};
  // The one-line inner grouping folds A's three rows into one data row carrying their sum, 10.5 -
  // 2 + 7 = 15,50. No TOTAL line is requested this time.
  report::Table nested = report::bindTable(ds, {name, value}, {byGroup, perGroupLine});
  rows.clear();
  for (const auto& row : nested.rows) rows.emplace_back(row.kind, row.cells);
  EXPECT_EQ(rows, (std::vector<std::pair<Kind, std::vector<std::string>>>{
                      {Kind::GroupHeader, {"GRUPO A", ""}},
                      {Kind::Data, {"A", "15,50"}},
                      {Kind::GroupFooter, {"Soma", "15,50"}},
                      {Kind::GroupHeader, {"GRUPO B", ""}},
                      {Kind::Data, {"B", "1.000,00"}},
                      {Kind::GroupFooter, {"Soma", "1.000,00"}}}));
}

}  // namespace
}  // namespace incorpora::testing
