#pragma once

#include <string>
#include <vector>

#include "platform/db/connection.h"

namespace incorpora::pcasp {

using PCASPRows = std::vector<db::Row>;

// Where the PCASP rules read from: the chart-of-accounts database and the system's own.
class IPCASPDataAccess {
 public:
  virtual ~IPCASPDataAccess() = default;
  virtual PCASPRows ConsultaPcasp(const std::string& sql, const db::Params& params = {}) = 0;
  virtual PCASPRows ConsultaSistema(const std::string& sql, const db::Params& params = {}) = 0;
};

}  // namespace incorpora::pcasp
