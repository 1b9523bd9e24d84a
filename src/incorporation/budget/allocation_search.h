#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "incorporation/run/entity_code.h"
#include "platform/dataset/dataset.h"
#include "platform/db/connection.h"
#include "platform/text/currency.h"
#include "platform/ui/port.h"

namespace incorpora::incorporation {

// The characteristics of an entity row that the searches compare.
struct EntityAllocation {
  std::string CODLO, CFPRO, CATEC, VINGRUPO, VINCODIGO, FONGRUPO, FONCODIGO, ESFERA;
  text::Currency DOTAC;
  int QUANTAS = 0;
};

// The current row of the entity's summary file.
EntityAllocation entityAllocation(const dataset::Dataset& row);

// A characteristic group a search compares beyond unit, programme and category.
enum class Group { Link, Source, SourceGroup, Sphere, Budget };

// One search of a cascade: the category it compares (a prefix when `prefix`) and its groups.
struct SearchStep {
  std::string category;
  bool prefix = false;
  std::vector<Group> groups;
  bool box = true;  // the several-matches box when more than one row comes back
};

// A cascade over one base query; the first search that finds rows ends it.
struct Cascade {
  std::string select;  // ends in a WHERE clause with its own conditions
  db::Params params;
  std::string order;  // appended after the step's conditions
  std::vector<SearchStep> steps;
  std::string what;             // what goes wrong when the wrong row is used ("empenho", ...)
  std::string linkTable;        // qualifies the link columns ("DESPES."), empty for none
  std::string allocationTable;  // qualifies the other compared columns ("DESDIS.")
  // Keeps only the rows it accepts before a search counts as found; all when empty.
  std::function<bool(const std::vector<db::Value>&)> keep;
};

// The several-matches box of a search that found `found` rows, when more than one and the step
// shows it.
void warnSeveralMatches(ui::Port& ui, const SearchStep& step, const EntityAllocation& row,
                        std::size_t found, const std::string& what, const EntityCode& entity);

// The rows of the first search that returned some, after the several-matches box (none when
// `ui` is null); none when every search came back empty.
std::vector<std::vector<db::Value>> runCascade(db::Connection& conn, ui::Port* ui,
                                               const Cascade& cascade, const EntityAllocation& row,
                                               const EntityCode& entity);

// The city hall's allocation for a budget row, among the entity's own allocations only; the
// not-found box when none matches. A null `ui` shows no box. `monthDotacs` are the initial
// budgets of the entity's rows of the month that share the row's unit, programme and category.
std::optional<std::int64_t> matchBudgetAllocation(db::Connection& conn, ui::Port* ui,
                                                  const EntityAllocation& row,
                                                  const std::string& executionLevel,
                                                  const EntityCode& entity,
                                                  const std::vector<text::Currency>& monthDotacs);

}  // namespace incorpora::incorporation
