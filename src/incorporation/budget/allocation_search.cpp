/*
 * Finds the city hall's DESDIS FICHA for an entity's budget row by running a cascade of searches
 * over one base query. conditions() adds each step's category and group filters, and the first
 * step whose rows survive the keep filter ends the cascade. budgetSteps() picks the steps by how
 * many entity allocations share the row's characteristics. The message builders produce the
 * several-matches and not-found boxes shown through the ui port.
 */
#include "incorporation/budget/allocation_search.h"

#include <algorithm>
#include <cctype>

#include "common/category_forms.h"
#include "platform/text/number_format.h"

namespace incorpora::incorporation {

namespace {

using Rows = std::vector<std::vector<db::Value>>;

// An empty string counts as not numeric, so std::stoll never sees an empty source code.
bool digits(const std::string& s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A source column compared by its number, so that "1" matches "01" and a text never fails.
std::string numeric(const std::string& column) {
  // A column value that is not all digits gives a NULL CASE, which equals nothing, so that row
  // drops out instead of making the cast fail. For example, '007' casts to 7 and matches an entity
  // code of "7".
  return " AND (CASE WHEN " + column + " SIMILAR TO '[0-9]+' THEN CAST(" + column +
         " AS INTEGER) END) = ?";
}

// The step's conditions and parameters; none when an empty source cannot match.
std::optional<std::pair<std::string, db::Params>> conditions(const SearchStep& step,
                                                             const EntityAllocation& row,
                                                             const Cascade& cascade) {
  // These prefixes qualify the columns for joined base queries. When empty, the columns stay
  // unqualified.
  const std::string& l = cascade.linkTable;
  const std::string& a = cascade.allocationTable;
  std::string sql;
  db::Params params;
  if (!step.category.empty()) {
    // With prefix set, a category "3390" becomes the LIKE pattern "3390%".
    sql += " AND " + a + (step.prefix ? "CATEC LIKE ?" : "CATEC = ?");
    params.emplace_back(step.prefix ? step.category + "%" : step.category);
  }
  for (Group g : step.groups) {
    if (g == Group::Link) {
      sql += " AND " + l + "VINGRUPO = ? AND " + l + "VINCODIGO = ?";
      params.emplace_back(row.VINGRUPO);
      params.emplace_back(row.VINCODIGO);
    } else if (g == Group::Source || g == Group::SourceGroup) {
      // If FONGRUPO or FONCODIGO is empty or not numeric, the whole step is dropped, because the
      // numeric comparison could match no row.
      if (!digits(row.FONGRUPO)) return std::nullopt;
      sql += numeric(a + "FONGRUPO");
      params.emplace_back(std::stoll(row.FONGRUPO));
      // SourceGroup stops after the group. Source goes on to compare the code as well.
      if (g == Group::SourceGroup) continue;
      if (!digits(row.FONCODIGO)) return std::nullopt;
      sql += numeric(a + "FONCODIGO");
      params.emplace_back(std::stoll(row.FONCODIGO));
    } else if (g == Group::Sphere) {
      sql += " AND " + a + "ESFERA = ?";
      params.emplace_back(row.ESFERA);
    } else {
      // The entity's allocations are compared by the budget DESORC gives them: a negative
      // commitment of the month raises DOTAC until the run's end, and the raised allocation
      // must still be found.
      const std::string t = a.empty() ? "DESDIS." : a;
      sql += " AND COALESCE((SELECT O.DOTAC FROM DESORC O WHERE O.FICHA = " + t + "FICHA), " + t +
             "DOTAC) = ?";
      params.emplace_back(row.DOTAC);
    }
  }
  return std::make_pair(sql, params);
}

// Each group's line in the box shows the same values that group compared.
std::string groupLine(Group g, const EntityAllocation& row) {
  switch (g) {
    case Group::Link:
      return "VINC. GRUPO:" + row.VINGRUPO + " VINC. CÓDIGO:" + row.VINCODIGO;
    case Group::Source:
      return "FG:" + row.FONGRUPO + " FR:" + row.FONCODIGO;
    case Group::SourceGroup:
      return "FG:" + row.FONGRUPO;
    case Group::Sphere:
      return "ESFERA:" + row.ESFERA;
    case Group::Budget:
      return "DOTAÇÃO:" + row.DOTAC.toString(2);
  }
  // Reached only for a value outside the five enumerators.
  return {};
}

ui::Message warning(std::string text) {
  return ui::Message{std::move(text), "Atenção", ui::Icon::Warning};
}

ui::Message severalMatches(const SearchStep& step, const EntityAllocation& row, std::size_t n,
                           const std::string& what, const EntityCode& entity) {
  // Lines are separated by \r. The category shown is the step's own when it has one, and otherwise
  // the row's full CATEC.
  std::string text =
      "Mais de uma Ficha com as mesmas caractericas encontrada na Prefeitura!\rLOCAL:" + row.CODLO +
      "\rFUNCIONAL:" + row.CFPRO +
      "\rCATEGORIA:" + (step.category.empty() ? row.CATEC : step.category) + "\r";
  for (Group g : step.groups) text += groupLine(g, row) + "\r";
  if (!step.groups.empty()) text += "\r";
  text += "SOLUÇÃO: Na Entidade: " + entity.text() + " da base da Prefeitura existem " +
          std::to_string(n) +
          " fichas com as mesmas caracteristicas. Ajuste estas fichas de acordo com a entidade "
          "que está sendo incorporada. Possivelmente aconteceu alguma alteração de dados na "
          "ficha, ou na base da Prefeitura ou na base Incorporada. \r\rSe esse problema não for "
          "corrigido poderá causar diferenças na incorporação, ou gerar " +
          what + " na ficha errada!!!";
  return warning(std::move(text));
}

Rows query(db::Connection& conn, const std::string& sql, const db::Params& params) {
  Rows rows;
  // Every row is read before returning, so the caller filters and counts rows after the result set
  // is done.
  for (db::ResultSet rs = conn.query(sql, params); rs.next();) {
    std::vector<db::Value> row;
    for (std::size_t i = 0; i < rs.columns().size(); ++i) row.push_back(rs[i]);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<SearchStep> budgetSteps(const EntityAllocation& row, const CategoryForms& forms) {
  using enum Group;
  const std::string& key = forms.CategoryKey;
  // With at most one entity allocation of these characteristics, the full category and then the
  // key alone are searched. Neither search compares any group or the budget.
  if (row.QUANTAS <= 1) return {{forms.CategoryFull, false, {}}, {key, false, {}}};
  // When several allocations share unit, programme and category, the eight steps go from the most
  // groups down to the budget alone, and every step compares the initial budget. The fourth step
  // widens the category to its first nine characters as a prefix; a key shorter than nine
  // characters is kept whole.
  return {{key, false, {Link, Source, Budget}},
          {key, false, {Source, Sphere, Budget}},
          {key, false, {Source, Budget}},
          {key.substr(0, 9), true, {Source, Budget}},
          {key, false, {SourceGroup, Sphere, Budget}},
          {key, false, {SourceGroup, Budget}},
          {key, false, {Sphere, Budget}},
          {key, false, {Budget}}};
}

ui::Message budgetNotFound(const EntityAllocation& row, const CategoryForms& forms,
                           const std::vector<text::Currency>& monthDotacs) {
  // A single-allocation row gets the short box. The long box lists monthDotacs so the user can
  // compare the initial budgets.
  if (row.QUANTAS <= 1)
    return warning("Ficha não encontrada na prefeitura! \rLOCAL:" + row.CODLO +
                   "\r FUNCIONAL:" + row.CFPRO + "\r CATEGORIA:" + forms.CategoryKey);
  std::string list;
  // Each budget is appended in parentheses, formatted with two decimals.
  for (const text::Currency& d : monthDotacs) list += " (" + text::formatFloat("#,0.00", d) + ")";
  return warning(
      "Ficha não encontrada na prefeitura!\rLOCAL:" + row.CODLO + "\rFUNCIONAL:" + row.CFPRO +
      "\rCATEGORIA:" + forms.CategoryKey + "\rFG:" + row.FONGRUPO + " FR:" + row.FONCODIGO +
      "\rDOTAÇÃO:" + row.DOTAC.toString(2) + "\rSOLUÇÃO:Na entidade existem " +
      std::to_string(row.QUANTAS) +
      " fichas com a mesma caracteristica, e com as seguintes dotações" + list +
      ". Verifique se existe a ficha com as mesmas caracteristicas acima. Inclusive com a mesma "
      "dotação orçamentária \"INICIAL\", pois a dotação \"INICIAL\" é utilizada para localizar a "
      "ficha, quando existir mais de uma ficha com as mesmas caracteristicas na entidade.\r\rSe "
      "esse problema não for corrigido ira causar diferenças na incorporação!!!");
}

}  // namespace

EntityAllocation entityAllocation(const dataset::Dataset& row) {
  // Every field is read as text except DOTAC and QUANTAS, so codes are compared as strings unless
  // numeric() casts them.
  auto text = [&row](const char* name) { return row.value(name).asText(); };
  return {text("CODLO"),
          text("CFPRO"),
          text("CATEC"),
          text("VINGRUPO"),
          text("VINCODIGO"),
          text("FONGRUPO"),
          text("FONCODIGO"),
          text("ESFERA"),
          row.value("DOTAC").asCurrency(),
          static_cast<int>(row.value("QUANTAS").asInt())};
}

void warnSeveralMatches(ui::Port& ui, const SearchStep& step, const EntityAllocation& row,
                        std::size_t found, const std::string& what, const EntityCode& entity) {
  // No box appears for a single match, or when the step turns the box off.
  if (found > 1 && step.box) ui.showMessage(severalMatches(step, row, found, what, entity));
}

Rows runCascade(db::Connection& conn, ui::Port* ui, const Cascade& cascade,
                const EntityAllocation& row, const EntityCode& entity) {
  for (const SearchStep& step : cascade.steps) {
    auto where = conditions(step, row, cascade);
    // A step that cannot match is skipped without running a query.
    if (!where) continue;
    // The base query's parameters come first, so the placeholder order is select's, then the
    // step's.
    db::Params params = cascade.params;
    params.insert(params.end(), where->second.begin(), where->second.end());
    Rows rows = query(conn, cascade.select + where->first + cascade.order, params);
    // Filtering happens before the empty check, so a step whose rows are all rejected falls
    // through to the next step, and the box counts only the kept rows.
    if (cascade.keep) std::erase_if(rows, [&](const auto& r) { return !cascade.keep(r); });
    if (rows.empty()) continue;
    if (ui) warnSeveralMatches(*ui, step, row, rows.size(), cascade.what, entity);
    return rows;
  }
  return {};
}

std::optional<std::int64_t> matchBudgetAllocation(db::Connection& conn, ui::Port* ui,
                                                  const EntityAllocation& row,
                                                  const std::string& executionLevel,
                                                  const EntityCode& entity,
                                                  const std::vector<text::Currency>& monthDotacs) {
  // The full category feeds the first step for a single allocation; the key feeds every other
  // step.
  const CategoryForms forms = categoryForms(row.CATEC, executionLevel);
  // Another company's allocation would book into another entity's books.
  // "+ 0": the class index finds the one or two allocations; the company's index and the
  // key's order would walk all of them.
  Cascade own{"SELECT FICHA FROM DESDIS WHERE CODLO = ? AND CFPRO = ? AND EMPRESA + 0 = ?",
              {row.CODLO, row.CFPRO, entity.number()},
              " ORDER BY FICHA + 0",
              budgetSteps(row, forms),
              "empenho",
              {},
              {},
              {}};
  // Every search runs against this company's allocations only.
  Rows rows = runCascade(conn, ui, own, row, entity);
  // When several rows match, the lowest FICHA wins, from ORDER BY FICHA + 0, after the
  // several-matches box.
  if (!rows.empty()) return rows.front().front().asInt();
  // Shown only when every step came back empty and a ui was given.
  if (ui) ui->showMessage(budgetNotFound(row, forms, monthDotacs));
  return std::nullopt;
}

}  // namespace incorpora::incorporation
