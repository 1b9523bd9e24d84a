#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/dataset/dataset.h"
#include "platform/dataset/provider.h"
#include "platform/ui/form.h"
#include "platform/ui/port.h"
#include "settings/frm_localiza_local.h"

namespace incorpora::app {
class TDM;
}

namespace incorpora::settings {

// What the settings screen takes from the incorporation form that opens it: the file set's
// folder field (its text ends with a separator) and the file-set presence check, which shows
// its own box when it fails.
struct FileSetFolder {
  std::function<std::string()> text;
  std::function<bool()> present;
};

// The settings screen: lists, inserts, edits and deletes the CONFIG rows that tie an entity's
// unit to its company, supplier and current account at the city hall, and fills a new row from
// a file set. Creating it creates and upgrades CONFIG and CONFIGF.
class TFRMCONFIG : public ui::Form {
 public:
  static constexpr const char* kName = "FRMCONFIG";

  // btnconfigTag: the tag of the incorporation form's "Configurar" button; 1 opens straight
  // into insertion.
  TFRMCONFIG(app::TDM& dm, ui::Port& ui, FileSetFolder folder, int btnconfigTag = 0);
  const char* formName() const override { return kName; }

  std::string Caption = "Configurações Iniciais para incorporação.";
  const std::string Panel = "CONFIGURAÇÕES INICIAIS PARA INCORPORAÇÃO AUTOMÁTICA";
  const std::vector<std::string> Memo = {
      "Inclua as entidades que serão incorporadas automaticamente e defina:",
      "1- O código local da 1º ficha das entidades que serão incorporadas.", "2- Qual a entidade.",
      "3- O fornecedor que receberá os empenhos da incorporação.",
      "4- A conta corrente da entidade onde serão lançados as receitas e pagamentos."};
  std::string PAGINA = "LISTA";  // the notebook's page showing: "LISTA" or "CADASTRO"
  std::string btnimporta = "Importar Arquivos";
  std::string LABELEMPRESA = "...";
  std::string FORNECEDOR = "...";
  std::string ActiveControl;  // the control that got the focus last

  dataset::Dataset QLocal;
  dataset::Dataset cdsDesFor;
  TfrmlocalizALOCAL FrmLocalizaLocal;

  void FormShow() override;
  void BtnIncluirClick();
  void BtnAlterarClick();
  void BtnExcluirClick();
  void BitBtn7Click() { ModalResult = ui::Answer::Cancel; }
  void BitBtn4Click();
  void BitBtn5Click();
  void btnimportaClick();

  // The checks when leaving an edit; each runs only when the edit is not empty.
  void dblocalExit();
  void DBEMPRESAExit();
  void DBFORExit();
  void dbcontaExit();

  // The lookups.
  void btnconsultaClick();
  void BTNCONSULTAEMPRESAClick();
  void BtnConsultaFORClick();
  void BTNCONSULTA2Click();

  // Text typed into the edit of a column of the row being inserted or edited; empty text
  // clears it. False, after a box, when the text does not fit the column (letters for a number).
  bool SetField(const std::string& column, const std::string& text);
  // A column of the current row as its edit shows it.
  std::string FieldText(const std::string& column) const;

  // The set of the folder as the run's checks see it; false, after the box, when they refuse it.
  bool fileSetSound(const std::string& folder);

 private:
  void QLocalBeforePost();
  void refuse(const std::string& text, const std::string& control);
  bool unitConfigured(const std::string& codlo);
  bool cityHallHasUnit(const std::string& codlo);
  bool apply();
  bool editing() const { return QLocal.state() != dataset::DatasetState::Browse; }
  void setValue(const std::string& column, const db::Value& value);
  // The lookup shown modally over sql; true when the person chose a row.
  bool lookup(const std::string& sql, const db::Params& params = {},
              const std::string& indexFields = {});
  // The import's steps after the presence check; false when the person stopped it.
  bool importUnit(const std::string& incorpa);
  void fillFromCityHall(const std::string& codlo);
  bool folderAnswers(const std::string& folder);
  ui::Message message(std::string text, std::string caption, ui::Icon icon = ui::Icon::None,
                      ui::Buttons buttons = ui::Buttons::Ok) const;

  app::TDM& dm_;
  ui::Port& ui_;
  FileSetFolder folder_;
  int btnconfigTag_;
  dataset::Provider dspQLocal_;
  dataset::Provider dspDesFor_;
  std::string rememberedCodlo_;  // the unit code when editing began
};

}  // namespace incorpora::settings
