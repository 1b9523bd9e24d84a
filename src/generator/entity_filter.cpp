/*
 * Turns the chosen entity code into a SQL clause and its bound parameter, both empty when no
 * entity was chosen.
 */
#include "generator/entity_filter.h"

namespace incorpora::generator {

std::string EntityFilter::sql(const std::string& table) const {
  if (!code_) return {};
  return table == "CONDIA_TCE" ? " AND CONDIA_TCE.UG=?" : " AND " + table + ".EMPRESA=?";
}

void EntityFilter::bind(db::Params& params) const {
  if (code_) params.emplace_back(*code_);
}

std::string EntityFilter::applied(std::string sql, const std::string& table,
                                  db::Params& params) const {
  const std::string clause = this->sql(table);
  for (std::size_t at = sql.find("{f}"); at != std::string::npos; at = sql.find("{f}", at)) {
    sql.replace(at, 3, clause);
    // Skipping past the inserted clause avoids rescanning it; each marker binds one parameter, or
    // none when no entity is set.
    at += clause.size();
    bind(params);
  }
  return sql;
}

}  // namespace incorpora::generator
