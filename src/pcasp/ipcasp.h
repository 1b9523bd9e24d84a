#pragma once

#include <string>

namespace incorpora::pcasp {

// The states the rules know, in this order.
enum class TPCASPUF {
  UfAC,
  UfAL,
  UfAM,
  UfAP,
  UfBA,
  UfCE,
  UfDF,
  UfES,
  UfGO,
  UfMA,
  UfMG,
  UfMS,
  UfMT,
  UfPA,
  UfPB,
  UfPE,
  UfPI,
  UfPR,
  UfRJ,
  UfRN,
  UfRO,
  UfRR,
  UfRS,
  UfSC,
  UfSE,
  UfSP,
  UfTO
};

// The chart-of-accounts rules that differ by state and fiscal year.
class IPCASP {
 public:
  virtual ~IPCASP() = default;
  // Whether the client keeps PCASP books in the fiscal year (worked out once).
  virtual bool UtilizaPcasp() = 0;
  // UtilizaPcasp, for a state with a chart of its own (PR, TO, RO, MT, AL, RS, PA).
  virtual bool UtilizaPcaspEstadual() = 0;
  virtual bool UtilizaPlanoPadrao() const = 0;
  // States whose revenue, expenditure and chart tables apply ("SP" = the standard ones).
  virtual std::string UF_RECEITA() const = 0;
  virtual std::string UF_DESPESA() const = 0;
  virtual std::string UF_PLANO() const = 0;
  // Whether the fiscal year uses the new revenue-code layout.
  virtual bool UtilizaReceitaNova() const = 0;
  // Detail digits of a state's revenue-code filler.
  virtual int DigitosDetalhamentoReceita(const std::string& uf) const = 0;
};

}  // namespace incorpora::pcasp
