/*
 * Builds the Qt window of the file generator form TFrmGeraArquivo and keeps the two in step. Each
 * button runs one of the form's handlers through run, which first writes the path, month and
 * entity choices into the form and afterwards redraws the widgets from the form's state. FormShow
 * runs on the first show event only. The form's progress bar is tied to the window's through
 * OnRepaint, so a long generation shows its progress while control is still inside the handler.
 */
#include "gui/generator_window.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "gui/qt_ui.h"

namespace incorpora::gui {
namespace {

void fill(QComboBox* box, const generator::TFrmGeraArquivo::ComboBox& state) {
  // Signals are blocked, so clearing and refilling the box reports no index changes.
  QSignalBlocker quiet(box);
  box->clear();
  for (const auto& item : state.Items) box->addItem(displayText(item));
  // An ItemIndex of -1 leaves the box with no selection.
  box->setCurrentIndex(state.ItemIndex);
  box->setVisible(state.Visible);
}

}  // namespace

GeneratorWindow::GeneratorWindow(generator::TFrmGeraArquivo& form) : form_(form) {
  setObjectName(generator::TFrmGeraArquivo::kName);
  setWindowTitle(displayText(form_.Caption));

  Label1 = new QLabel(displayText(form_.Label1));
  QFont title = Label1->font();
  // The title is 4 points larger than the default font, so 9 points becomes 13.
  title.setPointSize(title.pointSize() + 4);
  title.setBold(true);
  Label1->setFont(title);

  cmbentidade = new QComboBox;
  cmbentidade->setEditable(true);
  cmbentidade->setObjectName("cmbentidade");
  ComboBox1 = new QLineEdit;
  ComboBox1Button = new QToolButton;
  ComboBox1Button->setText("...");
  combomes = new QComboBox;
  combomes->setMaxVisibleItems(12);
  btngerar = new QPushButton(displayText(form_.btngerar.Caption));
  btncancelar = new QPushButton(displayText(form_.btncancelar.Caption));
  for (QPushButton* b : {btngerar, btncancelar}) b->setCursor(Qt::PointingHandCursor);
  Bar1 = new QProgressBar;

  auto* path = new QHBoxLayout;
  path->addWidget(ComboBox1);
  path->addWidget(ComboBox1Button);
  auto* fields = new QFormLayout;
  fields->addRow(cmbentidade);
  fields->addRow(QString::fromUtf8("Caminho :"), path);
  fields->addRow(QString::fromUtf8("Mês:"), combomes);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btngerar);
  buttons->addWidget(btncancelar);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(explanation());
  layout->addWidget(Label1);
  layout->addLayout(fields);
  layout->addWidget(Bar1);
  layout->addLayout(buttons);
  resize(720, 400);

  // The run repaints the bar between months, before control comes back to the window.
  form_.Bar1.OnRepaint = [this] {
    Bar1->setMaximum(form_.Bar1.Max);
    Bar1->setValue(form_.Bar1.Position);
    // repaint draws at once because the event loop does not run again until the handler returns.
    Bar1->repaint();
  };
  connect(ComboBox1Button, &QToolButton::clicked, this,
          [this] { run(&generator::TFrmGeraArquivo::ComboBox1ButtonClick); });
  connect(btngerar, &QPushButton::clicked, this,
          [this] { run(&generator::TFrmGeraArquivo::btngerarClick); });
  connect(btncancelar, &QPushButton::clicked, this,
          [this] { run(&generator::TFrmGeraArquivo::btncancelarClick); });
}

QWidget* GeneratorWindow::explanation() {
  auto* memo = new QPlainTextEdit;
  memo->setReadOnly(true);
  QStringList lines;
  // Memo2's lines are joined with newlines and shown without wrapping, at a fixed height.
  for (const auto& line : form_.Memo2) lines << displayText(line);
  memo->setPlainText(lines.join('\n'));
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo->setStyleSheet("QPlainTextEdit { background: teal; color: white; font-weight: bold; }");
  memo->setFixedHeight(110);
  return memo;
}

void GeneratorWindow::toForm() {
  form_.ComboBox1 = ComboBox1->text().toStdString();
  form_.combomes.Select(combomes->currentIndex());
  // The entity choice is written only while its box is visible, so a hidden box leaves the form's
  // selection as it was.
  if (cmbentidade->isVisible()) form_.cmbentidade.Select(cmbentidade->currentIndex());
}

void GeneratorWindow::fromForm() {
  setWindowTitle(displayText(form_.Caption));
  ComboBox1->setText(QString::fromStdString(form_.ComboBox1));
  fill(combomes, form_.combomes);
  fill(cmbentidade, form_.cmbentidade);
  btngerar->setEnabled(form_.btngerar.Enabled);
  btncancelar->setText(displayText(form_.btncancelar.Caption));
  Bar1->setMaximum(form_.Bar1.Max);
  Bar1->setValue(form_.Bar1.Position);
  // DroppedDown is a one-time request: it is cleared before the popup opens, so the next fromForm
  // does not open it again.
  if (form_.combomes.DroppedDown) {
    form_.combomes.DroppedDown = false;
    combomes->showPopup();
  }
  // Focus moves to the entity box only when the form names it as its active control.
  if (form_.ActiveControl == "cmbentidade") cmbentidade->setFocus();
}

void GeneratorWindow::run(void (generator::TFrmGeraArquivo::*handler)()) {
  toForm();
  (form_.*handler)();
  fromForm();
}

void GeneratorWindow::showEvent(QShowEvent* event) {
  // FormShow and the first redraw happen before the base show handling and only once; later show
  // events skip them.
  if (!shown_) {
    shown_ = true;
    form_.FormShow();
    fromForm();
  }
  QWidget::showEvent(event);
}

}  // namespace incorpora::gui
