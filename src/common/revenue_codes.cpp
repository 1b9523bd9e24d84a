#include "common/revenue_codes.h"

#include <stdexcept>

#include "app/tdm.h"
#include "pcasp/ipcasp.h"

namespace incorpora {

bool UsesNewRevenueCodes(app::TDM& dm) {
  // Missing when start-up could not reach the chart of accounts.
  if (!dm.PCASP_OBJ) {
    throw std::runtime_error("As regras do PCASP não foram carregadas na abertura do sistema.");
  }
  return dm.PCASP_OBJ->UtilizaReceitaNova();
}

}  // namespace incorpora
