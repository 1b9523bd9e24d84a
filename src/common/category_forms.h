#pragma once

#include <string>

#include "platform/db/connection.h"

namespace incorpora {

// How an entity's economic category is compared with the city hall's allocations: at execution
// level "M" only the element (x.x.xx.00.00); otherwise the full category first, then its
// element's (x.x.xx.xx.00).
struct CategoryForms {
  std::string CategoryKey;
  std::string CategoryFull;
};

CategoryForms categoryForms(const std::string& catec, const std::string& executionLevel);

// The city hall's execution level, "M" or "E", from its own PARAMORC row.
std::string ReadExecutionLevel(db::Connection& db);

}  // namespace incorpora
