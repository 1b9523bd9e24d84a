#pragma once

#include <memory>
#include <string>

#include "pcasp/ipcasp.h"
#include "pcasp/ipcasp_data_access.h"

namespace incorpora::pcasp {

// The rules for one client's state and fiscal year, with the state profile of ESTADOS_PCASP.
class TPCASP : public IPCASP {
 public:
  // Throws std::invalid_argument when the fiscal year is not a number.
  TPCASP(const std::string& Estado, const std::string& Exercicio,
         std::shared_ptr<IPCASPDataAccess> DataAccess);

  bool UtilizaPcasp() override;
  bool UtilizaPcaspEstadual() override;
  bool UtilizaPlanoPadrao() const override { return FUtilizaPlanoPadrao; }
  std::string UF_RECEITA() const override { return F_UF_RECEITA; }
  std::string UF_DESPESA() const override { return F_UF_DESPESA; }
  std::string UF_PLANO() const override { return F_UF_PLANO; }
  bool UtilizaReceitaNova() const override;
  int DigitosDetalhamentoReceita(const std::string& uf) const override;

  // The SQL expression of a journal row's resource source (set for "MG" only).
  const std::string& FiltroFonte() const { return FFiltroFonte; }

 private:
  int Ano() const;
  void LerPerfilDoEstado();

  std::shared_ptr<IPCASPDataAccess> FDataAccess;
  bool FPCASPAtivo = false;
  std::string FExercicio;
  std::string FEstado;
  std::string FFiltroFonte;
  bool FUtilizaPcasp = false;
  bool FUtilizaPlanoPadrao = false;
  bool FCunsultaUtilizaPcasp = true;
  std::string F_UF_RECEITA;
  std::string F_UF_DESPESA;
  std::string F_UF_PLANO;
};

// A fiscal year text as a number; std::invalid_argument when it is not one.
int FiscalYearNumber(const std::string& text);

}  // namespace incorpora::pcasp
