#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "gui/form_dialog.h"
#include "settings/frm_localiza_local.h"

namespace incorpora::gui {

// The pick-list's window: the search edit, the grid over cdsAux and the two buttons.
class LookupDialog : public FormDialog {
  Q_OBJECT

 public:
  LookupDialog(settings::TfrmlocalizALOCAL& form, QWidget* parent = nullptr);

  QLineEdit* EDNOME;
  QPushButton* btnprocura;
  QTableWidget* gridpesquisa;
  QPushButton* btnok;
  QPushButton* btncancela;

 protected:
  void toForm() override;
  void fromForm() override;

 private:
  settings::TfrmlocalizALOCAL& form_;
};

}  // namespace incorpora::gui
