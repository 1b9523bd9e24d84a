#include "settings/configure.h"

#include <algorithm>
#include <filesystem>

#include "app/application.h"
#include "app/drive.h"
#include "app/tdm.h"
#include "platform/os/paths.h"
#include "settings/file_set_unit.h"
#include "settings/frm_config.h"

namespace incorpora::settings {
namespace {

std::filesystem::path fileIn(const std::string& folder, const std::string& name) {
  std::filesystem::path dir = os::nativePath(folder);
  return os::findIgnoringCase(dir, name).value_or(dir / name);
}

constexpr const char* kNeeded[] = {"Decreto.XML", "Incorpa.xml", "Incorpad.xml", "Incorpae.xml"};

// The files every run needs, each named in the box of the first one missing.
bool filesPresent(ui::Port& ui, const std::string& folder) {
  for (const char* name : kNeeded) {
    if (std::filesystem::exists(fileIn(folder, name))) continue;
    ui::Message m;
    m.text =
        "Arquivo " + folder + "\\" + name + " não foi encontrado no caminho \"" + folder + "\"!";
    m.caption = "Atenção";
    m.icon = ui::Icon::Error;
    ui.showMessage(m);
    return false;
  }
  return true;
}

std::optional<FileSetUnit> unitOf(const std::string& folder) {
  std::filesystem::path file = fileIn(folder, "INCORPA.XML");
  if (!std::filesystem::exists(file)) return std::nullopt;
  return ReadFileSetUnit(file);
}

// Picks the row of that account in the lookup, or cancels it when the account is not there.
void pickAccount(ui::ScriptedUi& ui, const std::string& conta) {
  ui.drive<TfrmlocalizALOCAL>([conta](TfrmlocalizALOCAL& lookup) {
    if (lookup.cdsAux.locate("CONTA", {conta})) {
      lookup.btnokClick();
    } else {
      lookup.btncancelaClick();
    }
  });
}

void refuse(ui::Port& ui, const std::string& text) {
  ui::Message m = ui::plainMessage(text);
  m.owner = ui::Owner::ofForm(TFRMCONFIG::kName);
  ui.showMessage(m);
}

// The account in the account lookup, which also gives its detail code.
bool pickAccountDetail(TFRMCONFIG& form, ui::ScriptedUi& ui) {
  if (form.FieldText("EMPRESA").empty()) return true;
  std::string conta = form.FieldText("CONTA");
  pickAccount(ui, conta);
  form.BTNCONSULTA2Click();
  if (form.FrmLocalizaLocal.Chosen() || conta.empty()) return true;
  refuse(ui, "A conta " + conta + " não é uma conta corrente aberta da entidade " +
                 form.FieldText("EMPRESA") + "!");
  return false;
}

bool typeSupplier(TFRMCONFIG& form, ui::Port& ui, const std::string& codif) {
  if (!form.SetField("CODIF", codif)) return false;
  // An unknown supplier opens the supplier lookup, where nothing is picked.
  form.DBFORExit();
  if (form.FORNECEDOR != "...") return true;
  refuse(ui, "O fornecedor " + codif + " não foi encontrado!");
  return false;
}

}  // namespace

bool Configure(app::TDM& dm, ui::ScriptedUi& ui, const ConfigureRequest& request) {
  std::string folder = ResolveDrivePath(dm.app(), request.folder);
  TFRMCONFIG form(dm, ui,
                  {[&] { return request.folder; }, [&] { return filesPresent(ui, folder); }});
  form.FormShow();
  // A set that is all there goes through the run's checks first; a missing file is the
  // import's own box.
  bool whole = std::ranges::all_of(
      kNeeded, [&](const char* name) { return std::filesystem::exists(fileIn(folder, name)); });
  if (whole && !form.fileSetSound(request.folder)) return false;
  std::optional<FileSetUnit> unit = unitOf(folder);
  if (unit && form.QLocal.locate("CODLO", {unit->codlo})) {
    form.BtnAlterarClick();
    form.btnimportaClick();
  } else {
    form.BtnIncluirClick();
  }
  // The import's boxes have told why it found no unit.
  if (form.PAGINA != "CADASTRO" || form.FieldText("CODLO").empty()) return false;
  if (!request.conta.empty()) form.SetField("CONTA", request.conta);
  if (!pickAccountDetail(form, ui)) return false;
  if (!request.fornecedor.empty() && !typeSupplier(form, ui, request.fornecedor)) return false;
  form.BitBtn4Click();
  return form.PAGINA == "LISTA";
}

}  // namespace incorpora::settings
