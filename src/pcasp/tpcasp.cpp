/*
 * Works out the chart-of-accounts rules for one state and fiscal year. The constructor reads the
 * client's PCASP flag, the resource-source expression for MG, and the state's profile from
 * ESTADOS_PCASP. That profile sets the states for the revenue, expenditure and chart tables. Later
 * calls answer from those fields, except UtilizaPcasp, which queries on its first call and then
 * reuses the answer. The fiscal year is kept as text and parsed on each use.
 */
#include "pcasp/tpcasp.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <stdexcept>

namespace incorpora::pcasp {

namespace {

// The one MG client that still forms the resource source the old way up to 2017.
const char* kCgcFonteAntiga = "00.000.000/0000-00";

// Gives empty text when there is no row or the row has no columns, so a missing setting reads as
// "".
std::string FirstText(const PCASPRows& rows, const std::string& column = {}) {
  if (rows.empty() || rows.front().size() == 0) return {};
  return column.empty() ? rows.front()[0].asText() : rows.front()[column].asText();
}

bool OneOf(const std::string& state, std::initializer_list<const char*> states) {
  return std::any_of(states.begin(), states.end(), [&](const char* s) { return state == s; });
}

}  // namespace

int FiscalYearNumber(const std::string& text) {
  int year = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), year);
  // "2017" gives 2017; "", "2017 ", "2017a" or a value beyond the range of int throws.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    throw std::invalid_argument("'" + text + "' is not a valid integer value");
  }
  return year;
}

TPCASP::TPCASP(const std::string& Estado, const std::string& Exercicio,
               std::shared_ptr<IPCASPDataAccess> DataAccess)
    : FDataAccess(std::move(DataAccess)), FExercicio(Exercicio), FEstado(Estado) {
  // Anything but "S", including having no row, leaves PCASP inactive.
  FPCASPAtivo = FirstText(FDataAccess->ConsultaSistema("select pcasp from cadcli")) == "S";
  if (FEstado == "MG") {
    std::string cgc = FirstText(FDataAccess->ConsultaSistema("select cgc from cadcli"));
    // The old expression is used only when the client's cgc equals kCgcFonteAntiga and the year is
    // 2017 or earlier. FFiltroFonte is set for MG only, and a bad fiscal year throws here from
    // Ano(), failing the construction.
    FFiltroFonte = cgc == kCgcFonteAntiga && Ano() <= 2017
                       ? " CONDIA_TCE.fongrupo || CONDIA_TCE.foncodigo "
                       : " SUBSTRING(CONDIA_TCE.foncodigo from 2 for 1) ||  "
                         "SUBSTRING(CONDIA_TCE.vingrupo from 2 for 2) ";
  }
  LerPerfilDoEstado();
}

// Parsed on each call, so every rule that needs the year throws when the text is not a number.
int TPCASP::Ano() const { return FiscalYearNumber(FExercicio); }

void TPCASP::LerPerfilDoEstado() {
  PCASPRows perfil = FDataAccess->ConsultaPcasp(
      "select UTILIZA_RECEITA_PADRAO,UTILIZA_DESPESA_PADRAO,UTILIZA_PLANO_PADRAO from "
      "ESTADOS_PCASP where uf = ?",
      {FEstado});
  auto flag = [&](const char* column) { return FirstText(perfil, column); };
  bool antesDe2014 = Ano() < 2014;
  // The standard tables ("SP") apply when the state is an exception or its flag is "S"; otherwise
  // the state's own tables apply.
  auto uf = [&](bool excecao, const std::string& padrao) {
    return excecao || padrao == "S" ? std::string("SP") : FEstado;
  };
  // Before 2014, RR, PI and PB take the standard revenue and expenditure tables, and PE joins them
  // for the chart only: PE in 2013 with revenue flag "N" gives revenue "PE" and chart "SP".
  bool excecao = antesDe2014 && OneOf(FEstado, {"RR", "PI", "PB"});
  F_UF_RECEITA = uf(excecao, flag("UTILIZA_RECEITA_PADRAO"));
  F_UF_DESPESA = uf(excecao, flag("UTILIZA_DESPESA_PADRAO"));
  F_UF_PLANO =
      uf(antesDe2014 && OneOf(FEstado, {"RR", "PI", "PB", "PE"}), flag("UTILIZA_PLANO_PADRAO"));
  FUtilizaPlanoPadrao = F_UF_PLANO == "SP";
}

bool TPCASP::UtilizaPcasp() {
  // The first call decides and clears the flag; later calls return the stored answer.
  if (FCunsultaUtilizaPcasp) {
    // PA in 2014 with PCASP active uses PCASP without asking for the state's initial year.
    if (FEstado == "PA" && Ano() == 2014 && FPCASPAtivo) {
      FUtilizaPcasp = true;
    } else {
      std::string inicial = FirstText(FDataAccess->ConsultaPcasp(
          "select exerc_inicial from ESTADOS_PCASP where uf = ?", {FEstado}));
      // The years compare as text, which matches numeric order for four-digit years; with no row
      // the initial year is "" and PCASP counts as in use.
      FUtilizaPcasp = inicial <= FExercicio;
    }
    FCunsultaUtilizaPcasp = false;
  }
  return FUtilizaPcasp;
}

bool TPCASP::UtilizaPcaspEstadual() {
  return UtilizaPcasp() && OneOf(FEstado, {"PR", "TO", "RO", "MT", "AL", "RS", "PA"});
}

bool TPCASP::UtilizaReceitaNova() const {
  int ano = Ano();
  if (ano < 2018) return false;
  // The new layout applies from 2018 on, except for TO in 2018, so TO uses it from 2019.
  return !(ano == 2018 && FEstado == "TO");
}

int TPCASP::DigitosDetalhamentoReceita(const std::string& uf) const {
  if (OneOf(uf, {"AL", "TO"})) return 8;
  if (OneOf(uf, {"RO", "RS"})) return 6;
  if (OneOf(uf, {"MT", "PA", "PR"})) return 4;
  // Any other state, including "SP", gives 2.
  return 2;
}

}  // namespace incorpora::pcasp
