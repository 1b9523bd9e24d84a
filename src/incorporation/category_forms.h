#pragma once

#include <string>

namespace incorpora::incorporation {

// How an entity's economic category is compared with the city hall's allocations: at execution
// level "M" only the element (x.x.xx.00.00); otherwise the full category first, then its
// element's (x.x.xx.xx.00).
struct CategoryForms {
  std::string CategoryKey;
  std::string CategoryFull;
};

CategoryForms categoryForms(const std::string& catec, const std::string& executionLevel);

}  // namespace incorpora::incorporation
