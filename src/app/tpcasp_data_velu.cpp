/*
 * Serves the PCASP rules with rows read fully into memory. The result set is therefore done before
 * the chart connection is closed, and the next chart read attaches again through plano's
 * BeforeConnect.
 */
#include "app/tpcasp_data_velu.h"

namespace incorpora::app {

using pcasp::PCASPRows;

namespace {

PCASPRows AllRows(db::Connection& conn, const std::string& sql, const db::Params& params) {
  PCASPRows rows;
  db::ResultSet result = conn.query(sql, params);
  while (result.next()) rows.push_back(result.row());
  return rows;
}

}  // namespace

PCASPRows TPCASPDataVELU::ConsultaPcasp(const std::string& sql, const db::Params& params) {
  PCASPRows rows = AllRows(plano_.db(), sql, params);
  plano_.Close();
  return rows;
}

PCASPRows TPCASPDataVELU::ConsultaSistema(const std::string& sql, const db::Params& params) {
  return AllRows(conexao_.db(), sql, params);
}

}  // namespace incorpora::app
