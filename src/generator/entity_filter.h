#pragma once

#include <optional>
#include <string>

#include "platform/db/connection.h"

namespace incorpora::generator {

// The restriction to one entity of a multi-entity database, when one was chosen. The entity's
// code travels as a statement parameter.
class EntityFilter {
 public:
  EntityFilter() = default;
  explicit EntityFilter(std::string code) : code_(std::move(code)) {}

  bool active() const { return code_.has_value(); }
  const std::optional<std::string>& code() const { return code_; }
  // " AND CONDIA_TCE.UG=?" for the journal, " AND {table}.EMPRESA=?" for any other table;
  // empty when no entity was chosen.
  std::string sql(const std::string& table) const;
  // Appends the parameter the clause needs, if any.
  void bind(db::Params& params) const;
  // The statement with the clause of table in place of every "{f}" marker, and the parameter of
  // each appended to params (the markers follow the statement's other parameters).
  std::string applied(std::string sql, const std::string& table, db::Params& params) const;

 private:
  std::optional<std::string> code_;
};

}  // namespace incorpora::generator
