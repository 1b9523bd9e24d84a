/*
 * Builds two printable documents that share the client heading. relatorio lays out the text of a
 * problems file as one stretching memo. ppaltdo binds the month's amendments dataset to a table of
 * columns, with the last column shown as a kind label.
 */
#include "incorporation/run/reports.h"

#include <array>
#include <stdexcept>

#include "app/tdm.h"
#include "common/problems_file.h"
#include "platform/report/table_binding.h"
#include "platform/text/cp1252.h"

namespace incorpora::incorporation {
namespace {

using report::Font;
using report::Label;
using report::Memo;
using report::Rule;

// Indexed by month minus 1; .at throws std::out_of_range for a month outside 1 to 12.
const std::array<const char*, 12> kUpperMonthNames = {
    "JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
    "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};

// The client's identification on top of every page: logo, name, address and year lines.
std::vector<report::Element> clientHeading(db::Connection& db) {
  auto client = db.queryOne(app::TDM::kClientStatement);
  // Without a client row, every heading field prints empty.
  auto field = [&](const char* name) { return client ? (*client)[name].asText() : std::string(); };
  return {
      report::Image{0, 0, 22, 18, field("LOGO")},
      Label{25, 0, field("CLNT1"), Font{"Arial", 13, true}},
      Label{25, 7, field("END_CGC"), Font{"Arial", 8, false}},
      Label{25, 11.5, field("ANO"), Font{"Arial", 8, false}},
  };
}

// Builds a column that shows a dataset field as it is, or through the mask when one is given.
report::BoundColumn boundColumn(std::string caption, double left, double width, std::string field,
                                std::string mask = {}, report::Align align = report::Align::Left) {
  report::BoundColumn c;
  c.column = {std::move(caption), left, width, align};
  c.field = std::move(field);
  c.mask = std::move(mask);
  return c;
}

}  // namespace

report::Document relatorio(db::Connection& db, const std::filesystem::path& problemsFile) {
  report::Document doc;
  doc.title = "Problemas detectados";
  doc.page = report::PageSetup::letter();
  doc.previewZoomPercent = 90;
  doc.header.height = 40;
  doc.header.elements = clientHeading(db);
  doc.header.elements.insert(
      doc.header.elements.end(),
      {report::PageNumber{170, 0, "'Página '0", true, Font{"Arial", 8, false}}, Rule{0, 20, 203},
       Label{0, 22, "PROBLEMAS DETECTADOS", Font{"Arial", 11, true}},
       Memo{0,
            28,
            203,
            {"OS PROBLEMAS ABAIXO DISCRIMINADOS PRECISAM SER SOLUCIONADOS PARA QUE A INCORPORAÇÃO "
             "POSSA SER EFETUADA!"},
            Font{"Arial", 9, false}},
       Rule{0, 37, 203}});
  // The body's height follows the length of the problems text.
  Memo body{0, 2, 200, readProblemsFile(problemsFile), Font{"Courier New", 8, false}};
  body.stretch = true;
  doc.detail.height = 10;
  doc.detail.elements = {body};
  doc.footer.height = 5;
  doc.footer.elements = {Rule{0, 2, 203}};
  return doc;
}

report::Document ppaltdo(db::Connection& db, dataset::Dataset& cdsAltdo, int month) {
  report::Document doc;
  doc.title = "Alterações de dotação a incorporar manualmente";
  doc.page = report::PageSetup::letter();
  doc.previewZoomPercent = 90;
  doc.header.height = 36;
  doc.header.elements = clientHeading(db);
  doc.header.elements.insert(
      doc.header.elements.end(),
      {report::PageNumber{180, 0, "Pag #00", false, Font{"Arial", 8, false}}, Rule{0, 20, 203},
       Memo{0,
            22,
            203,
            {std::string("LISTA DE ALTERAÇÕES DE DOTAÇÃO DA ENTIDADE EFETUADAS NO MES DE ") +
             kUpperMonthNames.at(month - 1) +
             " QUE DEVERÃO SER INCORPORADAS MANUALMENTE NA PREFEITURA"},
            Font{"Arial", 10, true}},
       Rule{0, 34, 203}});
  using report::Align;
  using report::BoundColumn;
  // IE 2 and IE 3 get their labels, and any other value prints empty.
  auto kind = [](const dataset::Dataset& ds) -> std::string {
    std::int64_t ie = ds.value("IE").asInt();
    return ie == 2 ? "AN LEGISL" : ie == 3 ? "AN EXECUT" : "";
  };
  std::vector<BoundColumn> columns = {
      boundColumn("Nº Lanc.", 0, 15, "NLANC"),
      boundColumn("Ficha", 16, 13, "FICHA"),
      boundColumn("Decreto", 30, 16, "DECRETO"),
      boundColumn("Data", 47, 20, "DTLAN"),
      boundColumn("Valor", 68, 26, "VALOR", "#,0.00;-#,0.00", Align::Right),
      boundColumn("Local", 97, 15, "CODLO"),
      boundColumn("Categoria Econômica", 113, 31, "CATEC"),
      boundColumn("Funcional", 145, 36, "CFPRO"),
      boundColumn("Tipo", 182, 21, "IE"),
  };
  // Replaces the raw IE value in the Tipo column with the label from kind.
  columns.back().text = kind;
  report::Table table = report::bindTable(cdsAltdo, columns);
  table.top = 2;
  table.font = Font{"Arial", 8, false};
  doc.detail.height = 10;
  doc.detail.elements = {table};
  doc.footer.height = 5;
  doc.footer.elements = {Rule{0, 2, 203}};
  return doc;
}

}  // namespace incorpora::incorporation
