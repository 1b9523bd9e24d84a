#include "generator/entity_filter.h"

namespace incorpora::generator {

std::string EntityFilter::sql(const std::string& table) const {
  if (!code_) return {};
  return table == "CONDIA_TCE" ? " AND CONDIA_TCE.UG=?" : " AND " + table + ".EMPRESA=?";
}

void EntityFilter::bind(db::Params& params) const {
  if (code_) params.emplace_back(*code_);
}

}  // namespace incorpora::generator
