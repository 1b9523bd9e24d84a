#include "verification/summary_report.h"

#include <algorithm>
#include <map>

#include "platform/text/number_format.h"
#include "verification/frm_chek_inc.h"

namespace incorpora::verification {

namespace {

constexpr double kHalf = 94;  // width of one side, millimetres
constexpr double kLine = 2.6;
const report::Font kBody{"Courier New", 5.5, false};
const report::Font kTitle{"Arial", 8, true};

std::string Money(const dataset::Dataset& ds, const std::string& field) {
  const db::Value& v = ds.value(field);
  return text::formatFloat("#,0.00;-#,0.00", v.isNull() ? text::Currency() : v.asCurrency());
}

std::size_t Chars(const std::string& text) {
  // The data is Latin text: count code points, not bytes.
  std::size_t chars = 0;
  for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
  return chars;
}

std::string Cell(std::string text, std::size_t width, bool right = false) {
  std::size_t chars = Chars(text);
  if (chars > width) {
    std::string cut;
    std::size_t n = 0;
    for (unsigned char c : text) {
      if ((c & 0xC0) != 0x80 && ++n > width) break;
      cut += static_cast<char>(c);
    }
    return cut;
  }
  std::string pad(width - chars, ' ');
  return right ? pad + text : text + pad;
}

struct Column {
  std::string field;
  std::size_t width;
  bool money = false;
  std::string title;  // the field's name when empty

  const std::string& heading() const { return title.empty() ? field : title; }
  // Wide enough for its heading too.
  std::size_t chars() const { return std::max(width, Chars(heading())); }
};

std::string Value(const dataset::Dataset& ds, const Column& c) {
  if (c.money) return Money(ds, c.field);
  const db::Value& v = ds.value(c.field);
  if (v.kind() == db::Value::Kind::Date) return v.asDate().dmy('/');
  return FieldText(ds, c.field);
}

// One side of a pair: its title, a line a row and its totals.
struct Block {
  std::vector<std::string> titles;
  std::vector<std::string> lines;
};

// Where a total of `field` ends: under its own column, else under the first amount column.
std::size_t TotalEnd(const std::vector<Column>& columns, const std::string& field) {
  std::size_t end = 0, firstMoney = 0;
  for (const Column& c : columns) {
    end += c.chars();
    if (c.field == field) return end;
    if (c.money && firstMoney == 0) firstMoney = end;
    ++end;
  }
  return firstMoney;
}

Block MakeBlock(std::vector<std::string> titles, dataset::Dataset& ds,
                const std::vector<Column>& columns,
                const std::vector<std::pair<std::string, std::string>>& totals) {
  Block block{std::move(titles), {}};
  std::map<std::string, text::Currency> sums;
  std::string head;
  for (const Column& c : columns) head += Cell(c.heading(), c.chars(), c.money) + " ";
  block.lines.push_back(head);
  if (ds.fieldCount() > 0 && !ds.isEmpty()) {
    int current = ds.recNo();
    for (ds.first(); !ds.eof(); ds.next()) {
      std::string line;
      for (const Column& c : columns) line += Cell(Value(ds, c), c.chars(), c.money) + " ";
      block.lines.push_back(line);
      for (const auto& [label, field] : totals) {
        const db::Value& v = ds.value(field);
        if (!v.isNull()) sums[field] += v.asCurrency();
      }
    }
    ds.setRecNo(current);
  }
  for (const auto& [label, field] : totals) {
    std::string amount = text::formatFloat("#,0.00;-#,0.00", sums[field]);
    std::size_t end = std::max(TotalEnd(columns, field), Chars(label) + 1 + Chars(amount));
    block.lines.push_back(label + Cell(amount, end - Chars(label), true));
  }
  return block;
}

double Place(report::Band& band, double top, const Block& left, const Block& right) {
  double y = top;
  for (std::size_t i = 0; i < std::max(left.titles.size(), right.titles.size()); ++i, y += 3.6) {
    if (i < left.titles.size())
      band.elements.push_back(report::Label{0, y, left.titles[i], kTitle});
    if (i < right.titles.size())
      band.elements.push_back(report::Label{kHalf + 2, y, right.titles[i], kTitle});
  }
  band.elements.push_back(report::Memo{0, y, kHalf, left.lines, kBody, false});
  band.elements.push_back(report::Memo{kHalf + 2, y, kHalf, right.lines, kBody, false});
  y += kLine * static_cast<double>(std::max(left.lines.size(), right.lines.size())) + 3;
  band.elements.push_back(report::Rule{0, y - 1.5, 2 * kHalf + 2});
  return y;
}

}  // namespace

report::Document SummaryReport(const SummaryHeader& header, TFrmChekInc& form) {
  report::Document doc;
  doc.title = "RESUMO DA INCOPORAÇÃO ";
  doc.previewZoomPercent = 100;
  doc.header.height = 30;
  doc.header.elements = {report::Label{0, 0, header.client, {"Arial", 12, true}},
                         report::Label{0, 6, header.address, {"Arial", 8, false}},
                         report::Label{0, 10, header.year, {"Arial", 8, false}},
                         report::Label{0, 15, "RESUMO DA INCOPORAÇÃO ", {"Arial", 11, true}},
                         report::Label{0, 20.5, header.PPTIT, {"Arial", 9, true}},
                         report::Label{100, 20.5, header.ppentidade, {"Arial", 9, true}},
                         report::Rule{0, 26, 2 * kHalf + 2, 1}};

  report::Band& band = doc.detail;
  double y = 0;
  y = Place(band, y,
            MakeBlock({"RECEITA ACUMULADA ARRECADAS NA ENTIDADE"}, form.Ent_Rec,
                      {{"CODRE", 15}, {"NOMRE", 34}, {"BALCO", 6}, {"VAREC_ACUMULADO", 16, true}},
                      {{"TOTAL", "VAREC_ACUMULADO"}}),
            MakeBlock({"RECEITA ACUMULADA INCORPORADAS NA PREFEITURA"}, form.cdsReceita,
                      {{"CODRE", 15}, {"NOMRE", 34}, {"BALCO", 6}, {"VAREC", 16, true}},
                      {{"TOTAL", "VAREC"}}));
  y = Place(
      band, y,
      MakeBlock(
          {"DESPESA EXTRA ACUMULADA DA ENTIDADE"}, form.Ent_Des_Extra,
          {{"CODLO", 6}, {"NOMECODLO", 30}, {"BALCO", 6}, {"VAPAG_ACUMULADO", 16, true, "Pago"}},
          {{"Total Extra Pago.............:", "VAPAG_ACUMULADO"}}),
      MakeBlock(
          {"DESPESA EXTRA ACUMULADA INCORP NA PREFEITURA"}, form.cdsDespesaExtra,
          {{"FICHA", 5}, {"CODLO", 6}, {"NOME", 24}, {"BALCO", 6}, {"VAPAG", 16, true, "Pago"}},
          {{"Total Extra Pago.............:", "VAPAG"}}));
  y = Place(
      band, y,
      MakeBlock({"DESPESA DA ENTIDADE", "SALDOS ACUMULADOS ATÉ O MÊS INFORMADO"}, form.Ent_Des,
                {{"CODLO", 6},
                 {"CATEC", 12},
                 {"CFPRO", 16},
                 {"VADEM_ACUMULADO", 10, true, "Empenhado"},
                 {"VAPAG_ACUMULADO", 10, true, "Pago"},
                 {"APAGAR", 10, true, "APagar"}},
                {{"Total Empenhado:", "VADEM_ACUMULADO"},
                 {"Total Pago.............:", "VAPAG_ACUMULADO"},
                 {"Total APagar.........:", "APAGAR"},
                 {"Total Liquidado....:", "LIQ_ACUMULADO"}}),
      MakeBlock(
          {"DESPESA ORÇAMENTÁRIA INCORP NA PREFEITURA", "SALDOS ACUMULADOS ATÉ O MÊS INCORPORADO"},
          form.cdsDespesa,
          {{"CODLO", 6},
           {"CATEC", 12},
           {"CFPRO", 16},
           {"FICHA", 5},
           {"VADEM", 10, true, "Incorporado"},
           {"VAPAG", 10, true, "Pago"},
           {"APAGAR", 10, true, "A Pagar"}},
          {{"Total Empenhado Incorporado", "VADEM"},
           {"Total Pago.............:", "VAPAG"},
           {"Total a Pagar........:", "APAGAR"},
           {"Total Liquidado....:", "VALIQ"}}));
  Place(band, y,
        MakeBlock({"DECRETOS SUPLEMENTAÇÃO  - ENTIDADE"}, form.Ent_Dotac,
                  {{"MES", 3, false, "MÊS"},
                   {"DECRETONUM", 10, false, "Decreto Nº"},
                   {"DECRETOTIPO", 1, false, " "},
                   {"DTLAN", 10},
                   {"IE", 2},
                   {"CATEC", 12},
                   {"CFPRO", 16},
                   {"VALOR", 10, true}},
                  {}),
        MakeBlock({"DECRETOS SUPLEMENTAÇÃO  - PREFEITURA"}, form.cdsDesald,
                  {{"MES", 3, false, "MÊS"},
                   {"DECRETONUM", 10, false, "Decreto Nº"},
                   {"DECRETOTIPO", 1, false, " "},
                   {"DTLAN", 10},
                   {"IE", 2},
                   {"CATEC", 12},
                   {"CFPRO", 16},
                   {"VALOR", 10, true},
                   {"FICHA", 5, false, "Ficha"}},
                  {}));
  band.height = 0;
  return doc;
}

}  // namespace incorpora::verification
