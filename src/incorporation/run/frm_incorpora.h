#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "incorporation/run/incorporation_run.h"
#include "incorporation/run/run_context.h"
#include "incorporation/run/run_stages.h"
#include "interchange/file_set_folder.h"
#include "interchange/file_set_reader.h"
#include "platform/dataset/dataset.h"
#include "platform/ui/port.h"

namespace incorpora::app {
class TDM;
}

namespace incorpora::incorporation {

// The incorporation's main form: the person picks the folder of an entity's file set and the
// month; "&Incorporar" checks the settings and the file set and re-states the entity's
// accumulated execution up to that month in the city hall's books.
class TFRMINCORPORA {
 public:
  static constexpr const char* kName = kIncorporationForm;

  struct Button {
    std::string Caption;
    bool Enabled = true;
    int Tag = 0;
  };
  struct ComboBox {
    std::vector<std::string> Items{""};
    int ItemIndex = -1;
    bool Enabled = true;
    std::string Text() const;
  };
  struct CheckBox {
    std::string Caption;
    std::string Hint;
    bool Checked = false;
    bool Enabled = true;
  };
  struct Label {
    std::string Caption;
    bool Visible = true;
  };

  TFRMINCORPORA(app::TDM& dm, ui::Port& ui);
  ~TFRMINCORPORA();

  std::string Caption = "Efetuar Incorporação...";
  const std::vector<std::string> Memo2 = {
      "Essa opção possibilita que as informações de Entidades Externas ",
      "sejam  incorporadas   automaticamente  através do  Arquivo de",
      "incorporação que foi gerado na Entidade."};
  Button btnconfig{"Configurar"};
  Button SpeedButton1{"Dúvidas?"};
  // Where every configured entity stands, as a report (not a control of the original form).
  Button btnsituacao{"Situação das &Entidades"};
  // Top to bottom: decrees, budget rows, extra-budget rows, carried-over commitments, journal.
  ProgressBar BAR3, Bar1, BAR2, BAR4, BAR5;
  const std::vector<std::string> BarLabels{kBarLabels.begin(), kBarLabels.end()};
  CheckBox chdiario{"", "Apenas movimento contábil"};
  std::string ComboBox1 = "A:\\";  // the file set's folder
  ComboBox combomes;
  Button BitBtn1{"&Ver Situação"};
  Label Status{"...", false};
  Button Button1{"Desincorporar"};
  Button BtnGerar{"&Incorporar"};
  Button BtnCancelar{"&Cancelar"};  // Tag 1: cancellation requested

  std::string EMPRESASTR;
  std::string princAtual;
  std::string ExecutionLevel = "E";
  int SelectedMonth = 0;
  std::string FiscalYear;
  bool Incorporated = false;  // the last click ran the month to its end
  // The state of the run going on, or of the last one.
  RunContext Run;
  // The file set of the folder as "&Incorporar" read it, once, before its checks.
  std::shared_ptr<const interchange::FileSet> Files;

  // What the application connects: the settings screen (insertion mode when asked), the
  // verification screen for a folder and month, the stages of the run, the window's repaint
  // during long work, and closing the form.
  std::function<void(bool insertMode)> ShowSettingsScreen = [](bool) {};
  // A run hands over the file set it read; "&Ver Situação" hands none.
  std::function<void(const std::string& folder, int month, FileSetPtr files)>
      ShowVerificationScreen = [](const std::string&, int, FileSetPtr) {};
  std::shared_ptr<RunStages> Stages = std::make_shared<RunStages>();
  std::function<void()> ShowEntitiesSituation = [] {};
  std::function<void()> OnRepaint = [] {};
  std::function<void()> OnClose;

  void FormShow();
  void ComboBox1ButtonClick();
  // The version record of the folder's file set against the running version; a conflict asks
  // whether to go on, and No empties the folder.
  void CheckFileSetVersion();
  void combomesEnter();
  bool PEGADODISQUETE();
  void BitBtn1Click();
  void btngerarClick();
  void btncancelarClick();
  void btnconfigClick();
  void btnsituacaoClick() { ShowEntitiesSituation(); }
  void chdiarioClick();
  // "Desincorporar": undoes the chosen month of the folder's entity.
  void Button1Click();
  void FormClose();
  bool verificaconfig();

  bool Running() const { return running_; }
  // The month the person chose (the empty item: the file's last month); 0 when none.
  int ChosenMonth();
  interchange::FileSetFolder Folder() const;

 private:
  // The request the form's fields make, and the view the run drives.
  IncorporationRequest request() const;
  IncorporationObserver observer();
  void setRunning(bool on);

  app::TDM& dm_;
  ui::Port& ui_;
  bool running_ = false;
  bool closeAfterRun_ = false;
  IncorporationRun run_;
};

}  // namespace incorpora::incorporation
