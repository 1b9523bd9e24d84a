#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <vector>

#include "incorporation/run/frm_incorpora.h"

namespace incorpora::gui {

// The incorporation's main window: a view of TFRMINCORPORA. Widgets write their values into the
// form before a handler runs and show the form's state after it; during a run the progress bars
// and buttons follow the form at every row.
class IncorporationWindow : public QWidget {
  Q_OBJECT

 public:
  explicit IncorporationWindow(incorporation::TFRMINCORPORA& form);

  QPlainTextEdit* Memo2;
  QLineEdit* ComboBox1;
  QToolButton* ComboBox1Button;  // the folder field's chooser
  QComboBox* combomes;
  QPushButton* BitBtn1;
  // BAR3, Bar1, BAR2, BAR4, BAR5 from top to bottom, with their labels.
  std::vector<QProgressBar*> bars;
  std::vector<QLabel*> barLabels;
  QCheckBox* chdiario;
  QLabel* Status;
  QPushButton* btnconfig;
  QPushButton* SpeedButton1;
  QPushButton* btnsituacao;
  QPushButton* Button1;
  QPushButton* BtnGerar;
  QPushButton* BtnCancelar;

 protected:
  void showEvent(QShowEvent* event) override;
  // During a run a close is a cancel request, as the button's.
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* explanation();
  QWidget* progress();
  void toForm();
  void fromForm();
  void showProgress();
  void run(void (incorporation::TFRMINCORPORA::*handler)());

  incorporation::TFRMINCORPORA& form_;
  bool shown_ = false;
};

}  // namespace incorpora::gui
