/*
 * Builds the summary report document from the screen's eight datasets. The header carries the
 * client lines, the logo, the page number and the two side labels. The detail band follows, with
 * four pairs in the order revenue, extra, budget, amendments. Each pair is two tables bound to the
 * form's datasets through report::bindTable, the file set at x 0 and the city hall at kRight, then
 * a rule. Text and Money build the bound columns; Money fixes width 13, right alignment and a
 * two-decimal mask, so every block's layout is positions alone.
 */
#include "verification/summary_report.h"

#include "platform/report/table_binding.h"
#include "verification/frm_chek_inc.h"
#include "verification/pair_rules.h"

namespace incorpora::verification {

namespace {

using report::Align;
using report::BoundColumn;
using report::Grouping;
using report::TotalLine;

// Each side's last Money column sits at 80 with width 13. It ends at 93 on the left and at 97 + 93
// = 190 on the right, exactly kWidth, so the right block fills the page to its edge.
constexpr double kWidth = 190;  // A4 inside 10 mm margins
constexpr double kRight = 97;   // where the city hall's side begins
const report::Font kBody{"Arial", 6, false};
const report::Font kTitle{"Arial", 8, true};

BoundColumn Text(std::string caption, double left, double width, std::string field) {
  BoundColumn c;
  c.column = {std::move(caption), left, width, Align::Left};
  c.field = std::move(field);
  return c;
}

// Only right-hand blocks that also group rows set summed; no left-hand block and neither
// amendments block does.
BoundColumn Money(std::string caption, double left, std::string field, bool summed = false) {
  BoundColumn c;
  c.column = {std::move(caption), left, 13, Align::Right};
  c.field = std::move(field);
  c.mask = "#,0.00;-#,0.00";
  c.summed = summed;
  return c;
}

// Every block starts 3 mm down its band and uses the 6 pt body font with 8 pt bold titles. Each
// entry of titles is one heading line, so the budget blocks get two lines.
report::Table Block(std::vector<std::string> titles, double left, dataset::Dataset& ds,
                    const std::vector<BoundColumn>& columns, const std::vector<Grouping>& groupings,
                    const std::vector<TotalLine>& totals) {
  report::Table table = report::bindTable(ds, columns, groupings, totals);
  table.left = left;
  table.top = 3;
  table.font = kBody;
  table.titles = std::move(titles);
  table.titleFont = kTitle;
  return table;
}

// One pair side by side, file set left and city hall right, closed by a rule.
void AddPair(report::Band& band, report::Table left, report::Table right) {
  band.elements.push_back(std::move(left));
  band.elements.push_back(std::move(right));
  // The rule is given the full kWidth and so spans both sides, closing the pair before the next
  // one's tables.
  band.elements.push_back(report::Rule{0, 1.5, kWidth, 0.5});
}

// The amendments by month and by decree.
std::vector<Grouping> DecreeGroups() {
  // Rows break first on MES, headed for example "MÊS 3". They then break on decree number and type
  // together, so two decrees with the same number but different types get separate headings.
  Grouping month{{"MES"}, [](const dataset::Dataset& ds) { return "MÊS " + FieldText(ds, "MES"); }};
  Grouping decree{{"DECRETONUM", "DECRETOTIPO"}, [](const dataset::Dataset& ds) {
                    return "Decreto Nº " + FieldText(ds, "DECRETONUM") + " " +
                           FieldText(ds, "DECRETOTIPO");
                  }};
  return {month, decree};
}

std::vector<BoundColumn> DecreeColumns() {
  return {Text("Data", 0, 14, "DTLAN"), Text("IE", 15, 6, "IE"), Text("Categoria", 22, 14, "CATEC"),
          Text("Funcional", 37, 20, "CFPRO"), Money("Valor", 58, "VALOR")};
}

void AddRevenue(report::Band& band, TFrmChekInc& form) {
  // The amount field is the only difference between the two sides: the file's VAREC_ACUMULADO
  // against the city hall's VAREC, each also totalled.
  auto columns = [](const char* amount) {
    return std::vector<BoundColumn>{Text("Cód. Receita", 0, 20, "CODRE"),
                                    Text("Especificação", 21, 40, "NOMRE"),
                                    Text("Cód. Pat.", 62, 15, "BALCO"), Money("Valor", 80, amount)};
  };
  AddPair(band,
          Block({"RECEITA ACUMULADA ARRECADAS NA ENTIDADE"}, 0, form.Ent_Rec,
                columns("VAREC_ACUMULADO"), {}, {{"TOTAL", "VAREC_ACUMULADO", 3}}),
          Block({"RECEITA ACUMULADA INCORPORADAS NA PREFEITURA"}, kRight, form.cdsReceita,
                columns("VAREC"), {}, {{"TOTAL", "VAREC", 3}}));
}

void AddExtra(report::Band& band, TFrmChekInc& form) {
  // Both sides share one total caption, so the two totals line up by text.
  const char* total = "Total Extra Pago.............:";
  AddPair(band,
          Block({"DESPESA EXTRA ACUMULADA DA ENTIDADE"}, 0, form.Ent_Des_Extra,
                {Text("Local", 0, 10, "CODLO"), Text("Descrição Unid. Local", 11, 50, "NOMECODLO"),
                 Text("Cód. Pat.", 62, 15, "BALCO"), Money("Pago", 80, "VAPAG_ACUMULADO")},
                {}, {{total, "VAPAG_ACUMULADO", 3}}),
          Block({"DESPESA EXTRA ACUMULADA INCORP NA PREFEITURA"}, kRight, form.cdsDespesaExtra,
                {Text("Ficha", 0, 8, "FICHA"), Text("Local", 9, 10, "CODLO"),
                 Text("Nome", 20, 41, "NOME"), Text("Cód. Pat.", 62, 15, "BALCO"),
                 Money("Pago", 80, "VAPAG", true)},
                {{.fields = {"FICHA"}, .oneLine = true}}, {{total, "VAPAG", 4}}));
}

// The city hall's commitment rows gathered to the file's grain: one line per unit, functional
// code and category.
void AddBudget(report::Band& band, TFrmChekInc& form) {
  // Both sides share the unit, category and functional columns. The fourth slot shows BALCO on the
  // file side and FICHA on the city hall's side.
  auto keys = [](const char* fourth, const char* field) {
    return std::vector<BoundColumn>{Text("Local", 0, 8, "CODLO"), Text("Categoria", 9, 13, "CATEC"),
                                    Text("Funcional", 23, 18, "CFPRO"),
                                    Text(fourth, 42, 10, field)};
  };
  std::vector<BoundColumn> left = keys("Cód. Pat.", "BALCO");
  left.insert(left.end(), {Money("Empenhado", 53, "VADEM_ACUMULADO"),
                           Money("Pago", 66.5, "VAPAG_ACUMULADO"), Money("APagar", 80, "APAGAR")});
  std::vector<BoundColumn> right = keys("Ficha", "FICHA");
  right.insert(right.end(),
               {Money("Incorporado", 53, "VADEM", true), Money("Pago", 66.5, "VAPAG", true),
                Money("A Pagar", 80, "APAGAR", true)});
  // Each side also totals a column it does not show: LIQ_ACUMULADO on the left and VALIQ on the
  // right.
  AddPair(band,
          Block({"DESPESA DA ENTIDADE", "SALDOS ACUMULADOS ATÉ O MÊS INFORMADO"}, 0, form.Ent_Des,
                left, {},
                {{"Total Empenhado:", "VADEM_ACUMULADO", 4},
                 {"Total Pago.............:", "VAPAG_ACUMULADO", 5},
                 {"Total APagar.........:", "APAGAR", 6},
                 {"Total Liquidado....:", "LIQ_ACUMULADO", 4}}),
          Block({"DESPESA ORÇAMENTÁRIA INCORP NA PREFEITURA",
                 "SALDOS ACUMULADOS ATÉ O MÊS INCORPORADO"},
                kRight, form.cdsDespesa, right,
                {{.fields = {"CODLO", "CFPRO", "CATEC"}, .oneLine = true}},
                {{"Total Empenhado Incorporado", "VADEM", 4},
                 {"Total Pago.............:", "VAPAG", 5},
                 {"Total a Pagar........:", "APAGAR", 6},
                 {"Total Liquidado....:", "VALIQ", 4}}));
}

void AddAmendments(report::Band& band, TFrmChekInc& form) {
  // The right copy appends FICHA at 76, clear of Valor, which ends at 58 + 13 = 71.
  std::vector<BoundColumn> right = DecreeColumns();
  right.push_back(Text("Ficha", 76, 10, "FICHA"));
  AddPair(band,
          Block({"DECRETOS SUPLEMENTAÇÃO  - ENTIDADE"}, 0, form.Ent_Dotac, DecreeColumns(),
                DecreeGroups(), {}),
          Block({"DECRETOS SUPLEMENTAÇÃO  - PREFEITURA"}, kRight, form.cdsDesald, right,
                DecreeGroups(), {}));
}

}  // namespace

// The header is 34 high, enough for the rule at 31 under the side labels at 25.5. The four adders
// append to doc.detail in the order they appear in the band.
report::Document SummaryReport(const SummaryHeader& header, TFrmChekInc& form) {
  report::Document doc;
  doc.title = "RESUMO DA INCOPORAÇÃO ";
  doc.previewPageWidth = true;
  doc.header.height = 34;
  doc.header.elements = {report::Image{0, 0, 22, 18, header.logo},
                         report::Label{25, 0, header.client, {"Arial", 12, true}},
                         report::Label{25, 6.5, header.address, {"Arial", 8, false}},
                         report::Label{25, 10.5, header.year, {"Arial", 8, false}},
                         report::PageNumber{165, 0, "'Página '0", true, {"Arial", 8, false}},
                         report::Label{0, 19.5, "RESUMO DA INCOPORAÇÃO ", {"Arial", 11, true}},
                         report::Label{0, 25.5, header.PPTIT, {"Arial", 9, true}},
                         report::Label{kRight, 25.5, header.ppentidade, {"Arial", 9, true}},
                         report::Rule{0, 31, kWidth, 1}};
  report::Band& band = doc.detail;
  AddRevenue(band, form);
  AddExtra(band, form);
  AddBudget(band, form);
  AddAmendments(band, form);
  return doc;
}

}  // namespace incorpora::verification
