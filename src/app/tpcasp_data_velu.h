#pragma once

#include "app/sql_connection.h"
#include "pcasp/ipcasp_data_access.h"

namespace incorpora::app {

// The PCASP rules' reads over the program's two connections: the chart of accounts through
// `plano` (closed again after every read), the system's tables through `Conexao`.
class TPCASPDataVELU : public pcasp::IPCASPDataAccess {
 public:
  TPCASPDataVELU(SqlConnection& conexao, SqlConnection& plano) : conexao_(conexao), plano_(plano) {}

  pcasp::PCASPRows ConsultaPcasp(const std::string& sql, const db::Params& params = {}) override;
  pcasp::PCASPRows ConsultaSistema(const std::string& sql, const db::Params& params = {}) override;

 private:
  SqlConnection& conexao_;
  SqlConnection& plano_;
};

}  // namespace incorpora::app
