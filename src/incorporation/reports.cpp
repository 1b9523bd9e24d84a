#include "incorporation/reports.h"

#include "generator/month_names.h"
#include "generator/reports.h"

namespace incorpora::incorporation {

// relatorio returns generator::problemsReport for the given file. ppaltdo ignores its arguments
// and returns a document carrying only a title.
report::Document relatorio(db::Connection& db, const std::filesystem::path& problemsFile) {
  return generator::problemsReport(db, problemsFile);
}

report::Document ppaltdo(db::Connection&, const dataset::Dataset&, int) {
  report::Document doc;
  doc.title = "Alterações de dotação";
  return doc;
}

}  // namespace incorpora::incorporation
