#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <map>
#include <string>

#include "gui/form_dialog.h"
#include "settings/frm_config.h"

namespace incorpora::gui {

// The settings screen's window: the list page and the entry page of TFRMCONFIG.
class SettingsWindow : public FormDialog {
  Q_OBJECT

 public:
  SettingsWindow(settings::TFRMCONFIG& form, QWidget* parent = nullptr);

  QTabWidget* PAGINA;
  QTableWidget* grid;
  QPushButton* BtnIncluir;
  QPushButton* BtnAlterar;
  QPushButton* BtnExcluir;
  QPushButton* BitBtn7;
  QLineEdit* dblocal;
  QToolButton* btnconsulta;
  QPushButton* btnimporta;
  QLineEdit* dbnome;
  QLineEdit* DBEMPRESA;
  QToolButton* BTNCONSULTAEMPRESA;
  QLabel* LABELEMPRESA;
  QLineEdit* DBFOR;
  QToolButton* BtnConsultaFOR;
  QLabel* FORNECEDOR;
  QLineEdit* dbconta;
  QToolButton* BTNCONSULTA2;
  QLineEdit* EdContaD;
  QPushButton* BitBtn4;
  QPushButton* BitBtn5;

 protected:
  void toForm() override;
  void fromForm() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  QWidget* header();
  QWidget* listPage();
  QWidget* entryPage();
  QWidget* unitGroup();
  QWidget* entityGroup();
  QWidget* supplierGroup();
  QWidget* accountGroup();
  QLineEdit* edit(const char* name, const std::string& column,
                  void (settings::TFRMCONFIG::*exit)());
  QToolButton* lookupButton(const char* name, const char* hint,
                            void (settings::TFRMCONFIG::*click)());
  QPushButton* button(const char* caption, void (settings::TFRMCONFIG::*click)());

  // The person leaves a data edit: its text goes into the row and its check runs.
  void left(QLineEdit* edit);

  struct DataEdit {
    std::string column;
    void (settings::TFRMCONFIG::*exit)();  // the check on leaving it, if any
  };
  settings::TFRMCONFIG& form_;
  std::map<QLineEdit*, DataEdit> edits_;
  QLineEdit* leaving_ = nullptr;   // the edit whose text left() puts into the row itself
  QLineEdit* justLeft_ = nullptr;  // the edit left() ran for as the focus went out of it
};

}  // namespace incorpora::gui
