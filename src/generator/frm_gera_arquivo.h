#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "generator/consistency_checks.h"
#include "generator/summaries.h"
#include "platform/ui/port.h"

namespace incorpora::app {
class TDM;
}

namespace incorpora {
class TfrmAguardeVista;
}

namespace incorpora::generator {

class EntityFilter;

// The generator's main form: the person picks the month (and the entity, where the database
// holds several) and the folder; a run checks the books, fills the staging tables, writes the
// file set and offers the delivery receipt.
class TFrmGeraArquivo {
 public:
  static constexpr const char* kName = "FrmGeraArquivo";

  struct ComboBox {
    std::vector<std::string> Items;
    int ItemIndex = -1;
    std::string Text;
    bool Visible = true;
    bool DroppedDown = false;
    void Clear();
    void Select(int index);  // -1 clears the choice
  };
  struct Button {
    std::string Caption;
    bool Enabled = true;
  };
  struct ProgressBar {
    int Max = 100;
    int Position = 0;
    std::function<void()> OnRepaint;  // the view shows Max and Position at once
    void Repaint() const {
      if (OnRepaint) OnRepaint();
    }
  };

  TFrmGeraArquivo(app::TDM& dm, ui::Port& ui) : dm_(dm), ui_(ui) {}

  std::string Caption = "Gerar arquivo de incorporação (Versão PCASP)";
  const std::vector<std::string> Memo2 = {
      "ESCLARECIMENTO:", "",
      "Essa opção possibilita que as informações referente as despesas e receitas  da entidade "
      "sejam  ",
      "armazenadas em arquivo para que possam ser transportadas e incorporadas automaticamente  ",
      "na Prefeitura de seu município."};
  const std::string Label1 = "Gerar arquivo de incorporação...";
  ComboBox cmbentidade;
  std::string ComboBox1 = "A:\\";  // the target folder, as typed
  ComboBox combomes;
  Button btngerar{"&Gerar"};
  Button btncancelar{"Cancelar"};
  ProgressBar Bar1;
  std::string ActiveControl;  // the control that got the focus last
  bool Generated = false;     // the last run wrote the whole file set

  void FormShow();
  void ComboBox1ButtonClick();
  void btngerarClick();
  void btncancelarClick();

  // The check groups run before anything is generated; true when they found problems. The
  // balances are checked on the year's movements as read for the month summary.
  bool CheckPatrimonialCodes();
  bool CheckMonthlyBalances(const YearSums& read);

 private:
  // From the staging tables to the receipt: the part of a run under the error trap.
  void run(TfrmAguardeVista& wait, const std::string& year);
  void fillMonths(TfrmAguardeVista& wait, const EntityFilter& filter, YearSums read);
  void offerReceipt(int month, bool floppy);
  EntityFilter entityFilter() const;
  std::filesystem::path problemsFile() const;
  bool reportFindings(const Findings& findings, const std::string& text);
  ui::Message message(std::string text, std::string caption, ui::Icon icon,
                      ui::Buttons buttons = ui::Buttons::Ok) const;

  app::TDM& dm_;
  ui::Port& ui_;
};

}  // namespace incorpora::generator
