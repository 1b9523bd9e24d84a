/*
 * Builds two report documents from CADCLI data. One lists the problems read back from the problems
 * file under the client's name. The other is a delivery letter to the city hall for a month,
 * signed with the city and a long-form date. Both use letter pages and open at 90% preview.
 */
#include "generator/reports.h"

#include <cstdio>
#include <stdexcept>

#include "common/month_names.h"
#include "common/problems_file.h"
#include "platform/text/cp1252.h"

namespace incorpora::generator {
namespace {

using report::Font;
using report::Label;
using report::Memo;
using report::Rule;

}  // namespace

// Day 5 of month 3 gives "05 de março de " followed by the year. month must be 1..12, and the
// buffer holds two digits and the terminator.
std::string longDate(const text::Date& date) {
  static const char* kLower[] = {"janeiro",  "fevereiro", "março",    "abril",
                                 "maio",     "junho",     "julho",    "agosto",
                                 "setembro", "outubro",   "novembro", "dezembro"};
  char day[4];
  std::snprintf(day, sizeof day, "%02d", date.day);
  return std::string(day) + " de " + kLower[date.month - 1] + " de " + std::to_string(date.year);
}

report::Document problemsReport(db::Connection& db, const std::filesystem::path& problemsFile) {
  // Without a CADCLI row the title label is blank.
  auto client = db.queryOne("SELECT CLNT1 FROM CADCLI");
  report::Document doc;
  doc.title = "Problemas detectados";
  doc.page = report::PageSetup::letter();
  doc.previewZoomPercent = 90;
  doc.header.height = 30;
  doc.header.elements = {
      Label{0, 2, client ? (*client)["CLNT1"].asText() : "", Font{"Arial", 14, true}},
      Memo{0,
           10,
           200,
           {"OS PROBLEMAS ABAIXO DISCRIMINADOS PRECISAM SER SOLUCIONADOS ANTES DA GERAÇÃO DO "
            "DISQUETE."},
           Font{"Arial", 9, false}},
      Rule{0, 17, 203},
      Label{0, 19, "PROBLEMAS DETECTADOS", Font{"Arial", 11, true}},
      Rule{0, 26, 203},
  };
  // One memo holds every line of the file and stretches to fit however many there are.
  Memo body{0, 2, 200, readProblemsFile(problemsFile), Font{"Courier New", 8, false}};
  body.stretch = true;
  doc.detail.height = 10;
  doc.detail.elements = {body};
  doc.footer.height = 5;
  doc.footer.elements = {Rule{0, 2, 203}};
  return doc;
}

report::Document deliveryReceipt(db::Connection& db, int month, const text::Date& today) {
  // Without a CADCLI row every field below is an empty string.
  auto c = db.queryOne("SELECT ENDERE,CID, CLNT1, PRE, PREN FROM CADCLI");
  auto field = [&](const char* name) { return c ? (*c)[name].asText() : std::string(); };
  const Font courier{"Courier New", 11, false};
  const Font draft{"Draft 10cpi", 8, false};
  report::Document doc;
  doc.title = "Comprovante de entrega";
  doc.page = report::PageSetup::letter();
  doc.previewZoomPercent = 90;
  doc.header.height = 249.5;
  Memo body{15.1,
            67.7,
            187.1,
            {"Estamos remetendo em anexo a prestação de contas do mes de " +
                 MonthNames.at(month - 1) + " composta dos seguintes elementos: ",
             "\r", "\r", "1 - Balancete de Receita", "2 - Balancete de Despesa",
             "3 - Arquivo armazenado em meio magnetico para incorporação automática pelo VELU ",
             "\r", "\r", "\r",
             "Aproveitamos o ensejo para reiterar nossos protestos de estima e elevada "
             "consideração "},
            courier};
  // Stretches so the letter body grows with its text.
  body.stretch = true;
  doc.header.elements = {
      Label{28.6, 9.8, field("CLNT1"), Font{"Roman 6cpi", 14, true}},
      Label{28.6, 16.7, field("ENDERE"), Font{"Roman 6cpi", 8, false}},
      Rule{15.3, 26.7, 176.5},
      Memo{15.1, 37.8, 187.1, {"À ", "PREFEITURA MUNICIPAL DE ", field("CID")}, courier},
      Label{15.1, 59.0, "Prezados Senhores:", courier},
      body,
      Label{14.8, 144.5, field("CID") + ", " + longDate(today), courier},
      Rule{15.3, 154.0, 66.9},
      Label{15.3, 159.0, field("PREN"), courier},
      Label{14.8, 197.6, "Recebi a primeira Via em:", courier},
      Label{14.8, 205.1, "___/___/______", Font{"Courier New", 10, false}},
      Label{14.8, 212.2, "Nome:", draft},
      Rule{25.4, 215.2, 65.9},
      Label{14.8, 219.1, "Ass:", draft},
      Rule{25.4, 222.1, 65.9},
      Rule{15.3, 244.5, 176.5},
  };
  return doc;
}

}  // namespace incorpora::generator
