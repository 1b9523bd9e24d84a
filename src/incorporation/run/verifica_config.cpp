/*
 * Checks, before anything is booked, that the city hall can take the file set's chosen month: a
 * CONFIG row for the file's unit, an entity found in TABEMPRESA, the configured account among that
 * entity's DESCON rows, a non-extra allocation for every budget row of the summary file, a revenue
 * allocation for each of the month's revenue codes and, when the set has carried-over commitments,
 * processed and not-processed 3211 allocations. Problems gathers each fault as lines, which go to
 * config.txt in the installation folder; any fault shows a message and the report built from that
 * file, and the check returns false.
 */
#include <exception>
#include <filesystem>
#include <set>
#include <tuple>

#include "app/application.h"
#include "app/tdm.h"
#include "common/category_forms.h"
#include "common/problems_file.h"
#include "incorporation/run/column_checks.h"
#include "incorporation/run/incorporation_run.h"
#include "incorporation/run/reports.h"
#include "interchange/file_set.h"
#include "interchange/file_set_reader.h"

namespace incorpora::incorporation {
namespace {

// DOTAC as the city hall's staff read amounts in these lines: no trailing zeros, "," before the
// decimals.
std::string amountText(const text::Currency& value) {
  // With four decimals, "1500.5000" loses its zeros to "1500.5" and becomes "1500,5"; "1500.0000"
  // stops at "1500." and the dot goes too, leaving "1500".
  std::string text = value.toString(4);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  for (char& c : text)
    if (c == '.') c = ',';
  return text;
}

// The lines of the problems file; a section's heading goes before its first line.
struct Problems {
  // Each problem and each section opens with an empty line, so the report shows them apart.
  std::vector<std::string> lines;
  // Turns false on the first problem or item and never back; it alone decides the check's result.
  bool ok = true;

  void problem(const std::string& line) {
    ok = false;
    lines.push_back("");
    lines.push_back(line);
  }
  // One line of a section; true when it was the first.
  void item(bool& started, const std::string& heading, const std::string& line) {
    ok = false;
    // The heading goes in once per section: the caller resets started before each section and
    // reads it afterwards to add that section's SOLUÇÃO line.
    if (!started) {
      lines.push_back("");
      lines.push_back(heading);
      started = true;
    }
    lines.push_back(line);
  }
};

}  // namespace

bool IncorporationRun::verificaconfig() {
  int month = chosenMonth();
  // Zero when the request's month is negative, or when the empty item was chosen and there is no
  // file set or its last month is zero.
  if (month == 0) {
    ui_.showMessage(appBox("Informe o mês!", "Atenção", ui::Icon::Warning));
    return false;
  }
  std::filesystem::path file = dm_.app().installation().folder / "config.txt";
  // Emptied before any check, so a stop at the missing settings below, which returns without
  // writing, leaves no lines of an earlier check in the file.
  writeProblemsFile(file, {});
  Problems problems;
  try {
    // Files was set by readContext, which both gates and checkSettings call before this.
    const interchange::FileSet& folder = *Files;
    const dataset::Dataset& summary = folder.rows(interchange::kSummaryFile);
    std::string codlo = folder.unit();
    // Settings rows with no entity are deleted first, so a unit whose row has none is treated as
    // unconfigured and the person is sent to the settings.
    dm_.qrAtualiza.ExecSQL("DELETE FROM CONFIG WHERE EMPRESA IS NULL ");
    auto settings = dm_.qrAtualiza.OpenOne("SELECT * FROM CONFIG WHERE CODLO=?", {codlo});
    if (!settings) {
      ui_.showMessage(formBox(
          "As configurações da entidade que foram encontradas no arquivo de incorporação ainda "
          "não foram definidas! Defina primeiramente as configurações!",
          "Atenção", ui::Icon::None));
      // Returns before the file is written again, so it stays empty and no report is shown.
      view_->openSettings(true);
      return false;
    }
    std::string empresa = (*settings)["EMPRESA"].asText();
    std::string conta = (*settings)["CONTA"].asText();
    db::Value company = (*settings)["EMPRESA"];
    // Entity is set here, before the checks pass, and is what the later gates and the run use.
    Entity = company.isNull() ? EntityCode{} : EntityCode{company.asInt()};

    if (empresa.empty()) {
      problems.problem(
          "PROBLEMA: Verifique as configurações pois a entidade não foi definida! Altere as "
          "configurações para essa incorporação e defina a entidade!");
    } else if (!dm_.qrAtualiza.OpenOne("SELECT * FROM TABEMPRESA WHERE EMPRESA=?", {company})) {
      // A missing entity is both shown at once and written as a problem; the checks below still
      // run with the same company.
      ui_.showMessage(appBox("Verifique as configurações pois a entidade " + empresa +
                                 " não foi encontrada! Configure novamente a Entidade para "
                                 "essa incorporação!",
                             "Atenção", ui::Icon::Warning));
      problems.problem("PROBLEMA: Verifique as configurações pois a entidade " + empresa +
                       " não foi encontrada! Configure novamente a Entidade para essa "
                       "incorporação!");
    }

    // COUNT always yields one row, so the result is read without a check; it is zero when no
    // DESCON row of this entity has that account.
    auto accounts = dm_.qrAtualiza.OpenOne(
        "SELECT count(CONTA) quantas FROM DESCON WHERE CONTA=? AND EMPRESA=?", {conta, company});
    if ((*accounts)["QUANTAS"].asInt() == 0) {
      ui_.showMessage(appBox("Verifique as configurações pois a conta " + conta +
                                 " não foi informada ou não pertence a entidade " + empresa +
                                 " não foi encontrada! Configure novamente a Entidade para "
                                 "essa incorporação!",
                             "Atenção", ui::Icon::Warning));
      problems.problem("PROBLEMA: Verifique as configurações pois a conta " + conta +
                       " da entidade " + empresa +
                       " não foi encontrada ou não pertence a essa entidade! Configure novamente "
                       "a conta dessa Entidade para incorporação!");
    }

    // Every budget allocation of the file (all its months) needs its city-hall counterpart
    // among the entity's own: the run matches nowhere else.
    CheckQuantas(ui_, summary);
    // The entity's non-extra allocations keyed by unit, programme and category, read once so each
    // summary row is a set lookup.
    std::set<std::tuple<std::string, std::string, std::string>> cityHall;
    for (auto rs = dm_.Conexao.db().query("SELECT CODLO,CFPRO,CATEC,DOTAC FROM DESDIS WHERE "
                                          "EXTRA='N' AND EMPRESA=? ORDER BY CODLO,CFPRO,CATEC ",
                                          {company});
         rs.next();)
      cityHall.insert({rs[0].asText(), rs[1].asText(), rs[2].asText()});
    bool started = false;
    // Every month of the summary, leaving out units matching '99*' and blank units.
    folder.visit(interchange::kSummaryFile, "CODLO <>'99*' AND CODLO <>''", [&](const auto& row) {
      std::string unit = row.value("CODLO").asText();
      std::string programme = row.value("CFPRO").asText();
      CategoryForms forms = categoryForms(row.value("CATEC").asText(), ExecutionLevel);
      // A row passes when the city hall has either of the two category forms the execution level
      // gives.
      if (cityHall.contains({unit, programme, forms.CategoryFull}) ||
          cityHall.contains({unit, programme, forms.CategoryKey}))
        return;
      std::string dotac = amountText(row.value("DOTAC").asCurrency());
      std::string line =
          "LOCAL:" + unit + " - FUNCIONAL:" + programme + " - CATEGORIA:" + forms.CategoryKey;
      // When the two forms differ, the line names the full category the commitments were found
      // under before the amount.
      line += forms.CategoryFull != forms.CategoryKey
                  ? " POIS FORAM ENCONTRADOS EMPENHOS NO DESDOBRO " + forms.CategoryFull +
                        " - DOTAÇÃO:" + dotac
                  : " - DOTAÇÃO:" + dotac;
      problems.item(started,
                    "PROBLEMA: AS FICHAS ORÇAMENTÁRIAS DA ENTIDADE COM AS SEGUINTES "
                    "CARACTERISTICAS NÃO EXISTEM NA BASE PREFEITURA",
                    line);
    });
    // The section's SOLUÇÃO line closes it only when it has lines.
    if (started)
      problems.lines.push_back(
          "SOLUÇÃO: INCLUA AS FICHAS COM AS CARACTERISTICAS ACIMA DISCRIMINADAS NAS FICHAS DA "
          "DESPESA");

    // The month's revenue codes need the entity's revenue allocation at the city hall.
    dataset::Dataset revenue;
    // Only the chosen month's revenue rows, without '99*', blank and '1723*' codes.
    folder.load(
        revenue, interchange::kSummaryFile,
        "CODRE <>'99*' AND CODRE<>'' AND NOT CODRE='1723*' AND MES=" + std::to_string(month));
    std::set<std::string> codes;
    for (auto rs = dm_.Conexao.db().query(
             "SELECT EMPRESA,CODRE FROM RECDIS WHERE EXTRA='N' AND EMPRESA= ?", {company});
         rs.next();)
      codes.insert(rs[1].asText());
    // Reset so the revenue section gets a heading of its own.
    started = false;
    // A code that appears on several rows of the month gets a line for each.
    for (revenue.first(); !revenue.eof(); revenue.next()) {
      std::string code = revenue.value("CODRE").asText();
      if (codes.contains(code)) continue;
      problems.item(
          started,
          "PROBLEMA: AS FICHAS ORÇAMENTÁRIAS DA ENTIDADE " + empresa +
              " COM AS SEGUINTES CARACTERISTICAS NÃO EXISTEM NA BASE DA PREFEITURA",
          "ENTIDADE:" + empresa + " CODRE:" + code + " " + revenue.value("NOMRE").asText());
    }
    if (started)
      problems.lines.push_back(
          "SOLUÇÃO: INCLUA A FICHA OU INFORME A ENTIDADE CORRETA PARA AS FICHAS DA RECEITA COM AS "
          "CARACTERISTICAS ACIMA DISCRIMINADAS");

    // Carried-over commitments need a processed and a not-processed 3211 allocation.
    dataset::Dataset carriedOver;
    folder.load(carriedOver, interchange::kCarriedOverFile, "TIPO='E' ");
    if (!carriedOver.isEmpty()) {
      const std::pair<const char*, const char*> kinds[] = {
          {"(RPROC='S')", "PROCESSADO"}, {"(RPROC='N' OR RPROC IS NULL)", "NÃO PROCESSADO"}};
      // Each kind that no 3211 allocation of the entity has adds its own problem, so both can be
      // listed.
      for (const auto& [condition, kind] : kinds) {
        if (dm_.qrAtualiza.OpenOne(std::string("SELECT * FROM DESDIS WHERE BALCO LIKE '3211%' AND "
                                               "DESDIS.EMPRESA=? AND ") +
                                       condition,
                                   {company}))
          continue;
        problems.problem("PROBLEMA: NÃO FOI ENCONTRADA UMA FICHA DE RESTOS A PAGAR \"" +
                         std::string(kind) + "\" NA ENTIDADE " + empresa +
                         " :SOLUÇÃO: CADASTRE UMA FICHA DE RESTOS A PAGAR \"" + kind +
                         "\" PARA ESSA ENTIDADE");
      }
    }
  } catch (...) {
    // On any exception the lines found so far are still written before it passes on.
    writeProblemsFile(file, problems.lines);
    throw;
  }
  writeProblemsFile(file, problems.lines);
  if (!problems.ok) {
    ui_.showMessage(
        formBox("Foram detectados alguns problemas que precisam ser resolvidos antes "
                "de incorporar os dados do Arquivo!",
                "Incorporação cancelada!", ui::Icon::None));
    // The report reads back the file just written, so what is shown matches config.txt.
    ui_.previewReport(relatorio(dm_.Conexao.db(), file));
  }
  return problems.ok;
}

}  // namespace incorpora::incorporation
