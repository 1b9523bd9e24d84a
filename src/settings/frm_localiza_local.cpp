/*
 * Backs the pick-list. Open rebinds the provider to a new query and parameters each time. The
 * search turns the typed words into a filter over NOME and reopens the dataset, and a title click
 * reorders it by that column. cdsAux keeps its current row after the form closes, for the caller
 * to read.
 */
#include "settings/frm_localiza_local.h"

#include "app/tdm.h"
#include "common/text_helpers.h"
#include "platform/dataset/filter.h"
#include "platform/dataset/text_case.h"

namespace incorpora::settings {
namespace {

// Splits at each ";", e.g. "ana;maria" gives "ana" and "maria"; the pieces before a ";" are
// trimmed and the last one is kept as typed.
std::vector<std::string> pieces(const std::string& typed) {
  std::vector<std::string> result;
  std::size_t start = 0;
  for (std::size_t semicolon; (semicolon = typed.find(';', start)) != std::string::npos;) {
    result.push_back(Trim(typed.substr(start, semicolon - start)));
    start = semicolon + 1;
  }
  result.push_back(typed.substr(start));
  return result;
}

}  // namespace

std::string SearchFilter(const std::string& typed) {
  if (Trim(typed).empty()) return "";
  std::string filter;
  bool first = true;
  for (const std::string& piece : pieces(typed)) {
    // e.g. "jo;silva" gives (Upper(NOME) like 'JO%') AND (Upper(NOME) like '%SILVA%').
    std::string pattern = (first ? "" : "%") + dataset::upperText(piece) + "%";
    if (!first) filter += " AND ";
    filter += " (Upper(NOME) like " + dataset::filterLiteral(db::Value(pattern)) + ")";
    first = false;
  }
  return filter;
}

TfrmlocalizALOCAL::TfrmlocalizALOCAL(app::TDM& dm) : provider_(dm.Conexao.db()) {
  cdsAux.setProvider(&provider_);
}

void TfrmlocalizALOCAL::Open(const std::string& sql, const db::Params& params,
                             const std::string& indexFields) {
  EDNOME.clear();
  cdsAux.close();
  cdsAux.clearIndexes();
  cdsAux.setIndexFieldNames("");
  provider_.commandText = sql;
  provider_.params = params;
  cdsAux.open();
  if (!indexFields.empty()) cdsAux.setIndexFieldNames(indexFields);
}

bool TfrmlocalizALOCAL::Chosen() const {
  // Cancel, a query with no columns, or no rows each mean that nothing was chosen.
  return ModalResult == ui::Answer::Ok && cdsAux.fieldCount() > 0 && !cdsAux.isEmpty();
}

void TfrmlocalizALOCAL::FormShow() {
  cdsAux.setFiltered(false);
  cdsAux.setFilter("");
}

void TfrmlocalizALOCAL::btnprocuraClick() {
  std::string filter = SearchFilter(EDNOME);
  // Closed before the filter changes and reopened by reopen, so the filter applies from the first
  // row.
  cdsAux.close();
  cdsAux.setFilter(filter);
  cdsAux.setFiltered(true);
  reopen();
  ActiveControl = "gridpesquisa";
}

void TfrmlocalizALOCAL::TitleClick(const std::string& field) {
  // Replacing any earlier index keeps only one order, by the clicked column.
  cdsAux.clearIndexes();
  dataset::IndexDef index;
  index.name = "INDICE";
  index.fields = field;
  cdsAux.addIndex(index);
  cdsAux.setIndexName("INDICE");
  reopen();
}

void TfrmlocalizALOCAL::reopen() {
  cdsAux.close();
  cdsAux.open();
  cdsAux.first();
}

}  // namespace incorpora::settings
