/*
 * Builds both comparison strings: "3.3.90.39.01" gives "3.3.90.39.00" and itself, or
 * "3.3.90.00.00" twice at level M.
 */
#include "incorporation/category_forms.h"

namespace incorpora::incorporation {

CategoryForms categoryForms(const std::string& catec, const std::string& executionLevel) {
  if (executionLevel == "M") {
    std::string key = catec.substr(0, 6) + ".00.00";
    return {key, key};
  }
  return {catec.substr(0, 9) + ".00", catec};
}

}  // namespace incorpora::incorporation
