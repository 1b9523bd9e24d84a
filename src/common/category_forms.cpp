#include "common/category_forms.h"

namespace incorpora {

CategoryForms categoryForms(const std::string& catec, const std::string& executionLevel) {
  if (executionLevel == "M") {
    std::string key = catec.substr(0, 6) + ".00.00";
    return {key, key};
  }
  return {catec.substr(0, 9) + ".00", catec};
}

std::string ReadExecutionLevel(db::Connection& db) {
  // The city hall's own parameters when the table holds several companies.
  auto row = db.queryOne(
      "SELECT EXECUCAO FROM PARAMORC ORDER BY CASE WHEN EMPRESA = (SELECT FIRST 1 EMPRESA FROM "
      "CADCLI) THEN 0 ELSE 1 END, EMPRESA");
  return row && !(*row)[0].isNull() && (*row)[0].asText() == "M" ? "M" : "E";
}

}  // namespace incorpora
