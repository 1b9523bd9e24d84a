/*
 * Reports, for each configured entity, where its monthly runs stand and whether the file set of
 * its last finished month agrees with the books, as text lines or as a printable table.
 * EntitiesSituation reads all settings rows first. For each row it then sorts the month marks into
 * the last finished month and the unfinished months, chooses a folder, and runs a full comparison
 * through a TFrmChekInc prepared for that folder and month. StandingText and SituationReport share
 * monthName, finished and agreement, so both outputs word each entity the same way.
 */
#include "verification/entities_situation.h"

#include <algorithm>
#include <filesystem>

#include "app/tdm.h"
#include "common/month_marks.h"
#include "common/month_names.h"
#include "verification/books_checks.h"
#include "verification/frm_chek_inc.h"

namespace incorpora::verification {
namespace {

// Month 0 means no finished month; months 1 to 12 index MonthNames from zero, so month 3 reads
// MonthNames[2].
std::string monthName(int month) { return month > 0 ? MonthNames[month - 1] : "nenhum"; }

std::string agreement(const EntityStanding& s) {
  // No count means no comparison ran: either no month finished, or the folder was empty, lacked
  // INCORPA.XML or did not load.
  if (!s.differing) return s.lastMonth == 0 ? "nada a comparar" : "arquivos não encontrados";
  if (*s.differing == 0) return "arquivos e livros conferem";
  return std::to_string(*s.differing) + (*s.differing == 1 ? " linha difere" : " linhas diferem");
}

std::string finished(const EntityStanding& s) {
  if (s.unfinished.empty()) return "sim";
  std::string months;
  for (int m : s.unfinished) months += (months.empty() ? "" : ", ") + monthName(m);
  return "não (" + months + ")";
}

// The rows that differ between the file set of the month and the books, when the folder holds
// one.
std::optional<int> compared(app::TDM& dm, ui::Port& ui, const std::string& folder, int month) {
  if (folder.empty() || month == 0) return std::nullopt;
  TFrmChekInc form(dm, ui);
  // The year argument is the client's MEXER text converted by std::stoi, which throws on text that
  // is not a number.
  form.Prepare(folder, month, std::stoi(dm.ClientText("MEXER")));
  if (!form.Files().has("INCORPA.XML") || !form.Load()) return std::nullopt;
  return form.Result.differing();
}

}  // namespace

bool EntityStanding::sound() const {
  // With no finished month, having no unfinished month is enough; otherwise a comparison must have
  // run and found zero differing rows, so an entity that was not compared is not sound.
  return unfinished.empty() && (lastMonth == 0 || (differing && *differing == 0));
}

std::vector<EntityStanding> EntitiesSituation(app::TDM& dm, ui::Port& ui,
                                              const std::map<std::int64_t, std::string>& folders) {
  db::Connection& db = dm.Conexao.db();
  std::vector<EntityStanding> out;
  // An entity with several CONFIG rows appears once per row, ordered by company and then unit.
  for (auto rs = db.query("SELECT C.EMPRESA, T.NOME, C.CODLO FROM CONFIG C LEFT JOIN TABEMPRESA T "
                          "ON T.EMPRESA = C.EMPRESA WHERE C.EMPRESA IS NOT NULL ORDER BY "
                          "C.EMPRESA, C.CODLO");
       rs.next();) {
    EntityStanding s;
    s.empresa = rs[0].asInt();
    s.name = rs[1].isNull() ? "" : rs[1].asText();
    s.codlo = rs[2].asText();
    out.push_back(std::move(s));
  }
  for (EntityStanding& s : out) {
    for (const auto& [month, state] : MonthMarks(db, s.empresa)) {
      // For marks {1 finished, 2 finished, 3 other state}, lastMonth becomes 2 and unfinished
      // becomes {3}.
      if (state == MonthState::Finished)
        s.lastMonth = std::max(s.lastMonth, month);
      else
        s.unfinished.push_back(month);
    }
    auto given = folders.find(s.empresa);
    // A folder given for the company overrides the one marked for its last finished month.
    s.folder = given != folders.end() ? given->second : MarkedFolder(db, s.empresa, s.lastMonth);
    s.differing = compared(dm, ui, s.folder, s.lastMonth);
  }
  return out;
}

std::string StandingText(const EntityStanding& s) {
  return std::to_string(s.empresa) + " " + s.name + " | unidade " + s.codlo +
         " | último mês incorporado: " + monthName(s.lastMonth) + " | terminou: " + finished(s) +
         " | " + agreement(s);
}

report::Document SituationReport(app::TDM& dm, const std::vector<EntityStanding>& standings) {
  report::Document doc;
  doc.title = "Situação das entidades incorporadas";
  doc.previewPageWidth = true;
  auto client = dm.Conexao.db().queryOne(app::TDM::kClientStatement);
  // Without a client row, every header field is empty text.
  auto field = [&](const char* name) { return client ? (*client)[name].asText() : std::string(); };
  const report::Font small{"Arial", 8, false};
  doc.header.height = 30;
  doc.header.elements = {
      report::Image{0, 0, 22, 18, field("LOGO")},
      report::Label{25, 0, field("CLNT1"), report::Font{"Arial", 13, true}},
      report::Label{25, 7, field("END_CGC"), small},
      report::Label{25, 11.5, field("ANO"), small},
      report::PageNumber{165, 0, "'Página '0", true, small},
      report::Label{0, 22, "SITUAÇÃO DAS ENTIDADES INCORPORADAS", report::Font{"Arial", 11, true}},
      report::Rule{0, 28, 190}};
  report::Table table;
  table.font = small;
  // Each column is a title, a left edge and a width; the last column ends at 190, the length of
  // the header rule.
  table.columns = {{"Entidade", 0, 62},
                   {"Unidade", 62, 16},
                   {"Último mês", 78, 22},
                   {"Terminou", 100, 30},
                   {"Arquivos e livros", 130, 60}};
  for (const EntityStanding& s : standings)
    table.rows.push_back({report::TableRow::Kind::Data,
                          {std::to_string(s.empresa) + " - " + s.name, s.codlo,
                           monthName(s.lastMonth), finished(s), agreement(s)}});
  doc.detail.height = 10;
  doc.detail.elements = {table};
  return doc;
}

}  // namespace incorpora::verification
