/*
 * Builds the columns of an "AN" commitment row: first the fixed markers, then the annulled
 * commitment's classification when one is known, then the amounts, dates and history.
 * annulledClassificationOf() reads that classification from DESPES, in the order
 * annulledClassification() gives.
 */
#include "incorporation/budget/annulment_commitment.h"

#include "app/tdm.h"

namespace incorpora::incorporation {

// This is a function-local static, built on first use. Callers copy the classification columns in
// this order.
const std::vector<std::string>& annulledClassification() {
  static const std::vector<std::string> columns{"VINGRUPO", "VINCODIGO",  "CATEGORIA",
                                                "GRUPO",    "MODALIDADE", "ELEMENTO",
                                                "DESDOBRO", "TIPO",       "ANO_RESTO"};
  return columns;
}

Columns annulmentCommitmentColumns(const AnnulmentCommitment& a,
                                   const std::optional<Columns>& classification) {
  Columns row{{"TPEM", "AN"}, {"INCORPORADO", "A"}};
  // Without a classification, the row carries none of those nine columns.
  if (classification) row.insert(row.end(), classification->begin(), classification->end());
  row.insert(row.end(), {{"EVGRUPO", "001"},
                         {"EVCODIGO", "001"},
                         {"FICHA", a.ficha},
                         {"VADEM", -a.value},
                         {"ANULA", -a.value},
                         {"SUBEM", 0},
                         {"CODIF", a.codif},
                         {"DATAE", a.date},
                         {"VENCI", a.date},
                         {"VAPAG", text::Currency()},
                         {"LICIT", "DISPENSA"},
                         {"PRODU", a.history}});
  return row;
}

std::optional<Columns> annulledClassificationOf(app::TDM& dm, std::int64_t pkemp) {
  auto origin = dm.qrAtualiza.OpenOne(
      "SELECT VINGRUPO,VINCODIGO,CATEGORIA,GRUPO,MODALIDADE,ELEMENTO,DESDOBRO,TIPO,ANO_RESTO "
      "FROM DESPES WHERE PKEMP=?",
      {pkemp});
  // If no DESPES row has this pkemp, the result is nullopt, and the commitment row is then built
  // without a classification.
  if (!origin) return std::nullopt;
  Columns classification;
  for (const std::string& column : annulledClassification())
    classification.emplace_back(column, (*origin)[column]);
  return classification;
}

}  // namespace incorpora::incorporation
