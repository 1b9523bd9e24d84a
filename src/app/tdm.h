#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/sql_connection.h"
#include "app/velu_settings.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/provider.h"

namespace incorpora::pcasp {
class IPCASP;
}

namespace incorpora::app {

class Application;

// The main data module: the connections and shared statement objects of the whole run.
class TDM {
 public:
  // The client record with the address line and the report heading.
  static constexpr const char* kClientStatement =
      "SELECT  A.*,A.ENDERE||'     -     CNPJ:'||A.CGC AS End_CGC,'Orçamento Programa     -     "
      "Exercício de  '||A.Mexer as Ano\r\nFROM CADCLI A";

  explicit TDM(Application& app);
  ~TDM();
  TDM(const TDM&) = delete;
  TDM& operator=(const TDM&) = delete;

  // Connects, reads the client record and builds the PCASP rules.
  void DataModuleCreate();
  void ConexaoBeforeConnect();
  void planoBeforeConnect();

  Application& app() { return app_; }
  const VeluSettings& settings() const { return settings_; }
  // A column of the client record as text (empty when there is no record).
  std::string ClientText(const std::string& column) const;

  // The shared client datasets opened on a statement; each open binds a new provider to the
  // current attachment of Conexao.
  dataset::Dataset& OpenCDSAUX(const std::string& sql, const db::Params& params = {});
  dataset::Dataset& OpenCdscliente();
  // The entity's TABEMPRESA row.
  dataset::Dataset& OpenCdsEnt(std::int64_t cod);

  SqlConnection Conexao{"Conexao"};
  SqlConnection plano{"plano"};
  SqlQuery qrAtualiza{Conexao};
  SqlQuery qraux{Conexao};
  std::optional<db::Row> QRCLIENTE;
  dataset::Dataset CDSAUX;
  dataset::Dataset cdscliente;
  dataset::Dataset CdsEnt;
  std::shared_ptr<pcasp::IPCASP> PCASP_OBJ;

 private:
  dataset::Dataset& OpenOn(dataset::Dataset& cds, std::unique_ptr<dataset::Provider>& dsp,
                           const std::string& sql, const db::Params& params);

  Application& app_;
  std::unique_ptr<dataset::Provider> dspQAux_;
  std::unique_ptr<dataset::Provider> DSP_cliente_;
  std::unique_ptr<dataset::Provider> dspEnt_;
  VeluSettings settings_;
};

}  // namespace incorpora::app
