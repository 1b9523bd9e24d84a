/*
 * The main data module ties the program's two Firebird connections to VELU.INI. Conexao reaches
 * the yearly system database and plano the chart-of-accounts database. Each fills in its library
 * and parameters in its BeforeConnect hook just before attaching. DataModuleCreate attaches
 * Conexao, caches the client record and builds the PCASP rules on a data-access object that reads
 * through both connections. Shared datasets are opened by binding a fresh provider to Conexao's
 * current attachment.
 */
#include "app/tdm.h"

#include "app/application.h"
#include "app/database_fault.h"
#include "app/tpcasp_data_velu.h"
#include "pcasp/tpcasp.h"
#include "platform/dataset/errors.h"
#include "platform/os/library.h"

namespace incorpora::app {

namespace {

const char* kPcaspDatabase = "TCE_PCASP.FDB";

ui::Message DatabaseErrorBox(std::string text, ui::Owner owner) {
  ui::Message m;
  m.text = std::move(text);
  m.caption = "Erro na Base de Dados";
  m.icon = ui::Icon::Error;
  m.owner = std::move(owner);
  return m;
}

std::string InUseText(const std::string& fileName) {
  return "A Base de Dados do sistema " + fileName +
         " está em uso por outro programa (por exemplo, uma incorporação em andamento). Aguarde "
         "o término dele e tente novamente. O Sistema será finalizado.";
}

}  // namespace

TDM::TDM(Application& app) : app_(app), settings_(app) {
  // The hooks capture this, which is why the module cannot be copied.
  Conexao.BeforeConnect = [this] { ConexaoBeforeConnect(); };
  plano.BeforeConnect = [this] { planoBeforeConnect(); };
  // Both connections start with the platform's default client library until their hook reads the
  // DLL setting.
  Conexao.LibraryName = plano.LibraryName = ClientLibraryName("");
  app_.setDm(this);
}

TDM::~TDM() {
  // The datasets are unbound in the body because the provider members are destroyed before the
  // datasets.
  for (dataset::Dataset* cds : {&CDSAUX, &cdscliente, &CdsEnt}) cds->setProvider(nullptr);
  PCASP_OBJ.reset();
  if (app_.dm() == this) app_.setDm(nullptr);
}

void TDM::ConexaoBeforeConnect() {
  std::string dll = settings_.ReadString("DLL", "");
  if (dll.empty()) dll = "FBCLIENT.DLL";
  std::string library = ClientLibraryName(dll);
  // A missing library shows its box and requests termination, but the hook goes on and the attach
  // is still tried.
  if (!os::libraryLoadable(library)) {
    app_.ui().showMessage(DatabaseErrorBox(
        "Um arquivo DLL necessário para o correto funcionamento do sistema não foi encontrado (" +
            library +
            ") !!! \r\rSOLUÇÃO:\rFaça atualização do sistema utilizando o atualizador automático e "
            "marque a opção \"Biblioteca para Conexão (II)\" .\r\rO Sistema será finalizado.",
        ui::Owner::none()));
    app_.Terminate();
  }
  Conexao.Close();
  // Only the first four characters name the file, so the default "2015" gives "VELU2015.FDB".
  std::string year = settings_.ReadString("ano", "2015").substr(0, 4);
  std::string fileName = "VELU" + year + ".FDB";
  std::string cause;
  // The probe's kind "D" resolves like "B", so the probe and the later attach use the same folder.
  if (settings_.DatabaseReachable(fileName, "D", &cause)) {
    Conexao.LibraryName = library;
    Conexao.Params = settings_.ConnectionParams(settings_.ResolveDatabasePath("B") + fileName);
  } else {
    const bool inUse = DatabaseInUse(cause);
    ui::Message box = DatabaseErrorBox(inUse ? InUseText(fileName)
                                             : "Base de Dados do sistema não encontrada " +
                                                   fileName + "!!! O Sistema será finalizado.",
                                       ui::Owner::application());
    box.detail = cause;
    app_.ui().showMessage(box);
    app_.Terminate();
    // The box has said all there is: attaching anyway would only add Firebird's own text.
    if (inUse) throw dataset::Abort();
  }
}

void TDM::planoBeforeConnect() {
  plano.Close();
  // Unlike the system database, a missing chart database only shows a box: nothing is thrown and
  // termination is not requested.
  if (settings_.DatabaseReachable(kPcaspDatabase, "TD")) {
    // An empty DLL setting gives the platform's default client library.
    plano.LibraryName = ClientLibraryName(settings_.ReadString("DLL", ""));
    plano.Params = settings_.ConnectionParams(settings_.ResolveDatabasePath("TB") + kPcaspDatabase);
  } else {
    app_.ui().showMessage(
        DatabaseErrorBox(std::string("Base de Dados com o plano de contas AUDESP não encontrada ") +
                             kPcaspDatabase + "!!! O Sistema será finalizado.",
                         ui::Owner::application()));
  }
}

std::string TDM::ClientText(const std::string& column) const {
  return QRCLIENTE ? (*QRCLIENTE)[column].asText() : std::string();
}

dataset::Dataset& TDM::OpenOn(dataset::Dataset& cds, std::unique_ptr<dataset::Provider>& dsp,
                              const std::string& sql, const db::Params& params) {
  // Conexao.db() attaches first when closed, so opening any dataset can run ConexaoBeforeConnect
  // and its boxes.
  dsp = std::make_unique<dataset::Provider>(Conexao.db(), sql);
  dsp->params = params;
  cds.setProvider(dsp.get());
  cds.open();
  return cds;
}

dataset::Dataset& TDM::OpenCDSAUX(const std::string& sql, const db::Params& params) {
  return OpenOn(CDSAUX, dspQAux_, sql, params);
}

dataset::Dataset& TDM::OpenCdscliente() {
  return OpenOn(cdscliente, DSP_cliente_, kClientStatement, {});
}

dataset::Dataset& TDM::OpenCdsEnt(std::int64_t cod) {
  return OpenOn(CdsEnt, dspEnt_, "select * from tabempresa\r\n where\r\n empresa = ?", {cod});
}

void TDM::DataModuleCreate() {
  Conexao.Open();
  // The client record is read only once; later calls reuse it. An empty CADCLI throws a db::Error,
  // which start-up hands to the exception handler.
  if (!QRCLIENTE) QRCLIENTE = qrAtualiza.OpenOne(kClientStatement);
  if (!QRCLIENTE) throw db::Error("O cadastro do cliente (CADCLI) não tem registro.");
  std::string fiscalYear = ClientText("MEXER");
  // The rules get the state from column EST and the fiscal year from MEXER. Both are empty strings
  // only if there were no record, which the check above already prevents.
  auto dataAccess = std::make_shared<TPCASPDataVELU>(Conexao, plano);
  std::string state = ClientText("EST");
  PCASP_OBJ = std::make_shared<pcasp::TPCASP>(state, fiscalYear, dataAccess);
}

}  // namespace incorpora::app
