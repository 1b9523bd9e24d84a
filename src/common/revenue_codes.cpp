/*
 * Answers the revenue-code layout question from the PCASP rules, throwing when start-up built
 * none.
 */
#include "common/revenue_codes.h"

#include <stdexcept>

#include "pcasp/ipcasp.h"

namespace incorpora {

bool UsesNewRevenueCodes(const pcasp::IPCASP* rules) {
  if (!rules) {
    throw std::runtime_error("As regras do PCASP não foram carregadas na abertura do sistema.");
  }
  return rules->UtilizaReceitaNova();
}

}  // namespace incorpora
