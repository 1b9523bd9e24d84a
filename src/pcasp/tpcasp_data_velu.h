#pragma once

#include "app/sql_connection.h"
#include "pcasp/ipcasp_data_access.h"

namespace incorpora::pcasp {

// The PCASP rules' reads over the program's two connections: the chart of accounts through
// `plano` (closed again after every read), the system's tables through `Conexao`.
class TPCASPDataVELU : public IPCASPDataAccess {
 public:
  TPCASPDataVELU(app::SqlConnection& conexao, app::SqlConnection& plano)
      : conexao_(conexao), plano_(plano) {}

  PCASPRows ConsultaPcasp(const std::string& sql, const db::Params& params = {}) override;
  PCASPRows ConsultaSistema(const std::string& sql, const db::Params& params = {}) override;

 private:
  app::SqlConnection& conexao_;
  app::SqlConnection& plano_;
};

}  // namespace incorpora::pcasp
