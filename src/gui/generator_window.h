#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include "generator/frm_gera_arquivo.h"

namespace incorpora::gui {

// The generator's main window: a view of TFrmGeraArquivo. Widgets write their values into the
// form before a handler runs and show the form's state after it.
class GeneratorWindow : public QWidget {
  Q_OBJECT

 public:
  explicit GeneratorWindow(generator::TFrmGeraArquivo& form);
  ~GeneratorWindow() override { form_.Bar1.OnRepaint = nullptr; }

  QLabel* Label1;
  QComboBox* cmbentidade;
  QLineEdit* ComboBox1;
  QToolButton* ComboBox1Button;  // the folder field's chooser
  QComboBox* combomes;
  QPushButton* btngerar;
  QPushButton* btncancelar;
  QProgressBar* Bar1;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* explanation();
  void toForm();
  void fromForm();
  void run(void (generator::TFrmGeraArquivo::*handler)());

  generator::TFrmGeraArquivo& form_;
  bool shown_ = false;
};

}  // namespace incorpora::gui
