/*
 * Builds the incorporation window from TFRMINCORPORA's captions and states, and passes every user
 * action to the form through run. run writes the widgets into the form, calls the handler and then
 * shows the form's state again. While the form reports Running, neither copy happens: the form's
 * OnRepaint callback refreshes only the progress bars and button states, and OnClose closes the
 * window. FormShow runs once, at the first show, before the first copy from the form.
 */
#include "gui/incorporation_window.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "gui/qt_ui.h"

namespace incorpora::gui {
namespace {

using incorporation::TFRMINCORPORA;

// Every action button gets a pointing-hand cursor, and its text is the form's caption with line
// breaks converted.
QPushButton* button(const TFRMINCORPORA::Button& state) {
  auto* b = new QPushButton(displayText(state.Caption));
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

}  // namespace

IncorporationWindow::IncorporationWindow(TFRMINCORPORA& form) : form_(form) {
  setObjectName(TFRMINCORPORA::kName);
  setWindowTitle(displayText(form_.Caption));

  ComboBox1 = new QLineEdit;
  ComboBox1Button = new QToolButton;
  ComboBox1Button->setText("...");
  combomes = new QComboBox;
  // Twelve entries show before the list scrolls.
  combomes->setMaxVisibleItems(12);
  // The filter lets eventFilter see focus changes on the month list.
  combomes->installEventFilter(this);
  BitBtn1 = button(form_.BitBtn1);
  // The check box shows the form's hint both as its text and as its tooltip.
  chdiario = new QCheckBox(displayText(form_.chdiario.Hint));
  chdiario->setToolTip(displayText(form_.chdiario.Hint));
  Status = new QLabel(displayText(form_.Status.Caption));
  Status->setVisible(form_.Status.Visible);
  btnconfig = button(form_.btnconfig);
  SpeedButton1 = button(form_.SpeedButton1);
  btnsituacao = button(form_.btnsituacao);
  Button1 = button(form_.Button1);
  BtnGerar = button(form_.BtnGerar);
  BtnCancelar = button(form_.BtnCancelar);
  // Esc presses the cancel button, so it reaches btncancelarClick through run.
  BtnCancelar->setShortcut(QKeySequence(Qt::Key_Escape));

  auto* path = new QHBoxLayout;
  path->addWidget(ComboBox1);
  path->addWidget(ComboBox1Button);
  auto* month = new QHBoxLayout;
  month->addWidget(combomes, 1);
  month->addWidget(BitBtn1);
  auto* fields = new QFormLayout;
  fields->addRow(QString::fromUtf8("Pasta do arquivo:"), path);
  fields->addRow(QString::fromUtf8("Mês:"), month);
  auto* top = new QHBoxLayout;
  top->addWidget(explanation(), 1);
  auto* side = new QVBoxLayout;
  side->addWidget(btnconfig);
  side->addWidget(SpeedButton1);
  side->addWidget(btnsituacao);
  side->addStretch();
  top->addLayout(side);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(chdiario);
  buttons->addWidget(Status);
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(BtnGerar);
  buttons->addWidget(BtnCancelar);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(fields);
  layout->addWidget(progress());
  layout->addStretch(1);
  layout->addLayout(buttons);
  resize(680, 420);

  // The form calls OnRepaint so the bars and buttons follow it, and OnClose to close this window.
  form_.OnRepaint = [this] { showProgress(); };
  form_.OnClose = [this] { close(); };
  connect(ComboBox1Button, &QToolButton::clicked, this,
          [this] { run(&TFRMINCORPORA::ComboBox1ButtonClick); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { run(&TFRMINCORPORA::BitBtn1Click); });
  connect(btnconfig, &QPushButton::clicked, this, [this] { run(&TFRMINCORPORA::btnconfigClick); });
  connect(btnsituacao, &QPushButton::clicked, this,
          [this] { run(&TFRMINCORPORA::btnsituacaoClick); });
  connect(chdiario, &QCheckBox::clicked, this, [this] { run(&TFRMINCORPORA::chdiarioClick); });
  connect(Button1, &QPushButton::clicked, this, [this] { run(&TFRMINCORPORA::Button1Click); });
  connect(BtnGerar, &QPushButton::clicked, this, [this] { run(&TFRMINCORPORA::btngerarClick); });
  connect(BtnCancelar, &QPushButton::clicked, this,
          [this] { run(&TFRMINCORPORA::btncancelarClick); });
}

QWidget* IncorporationWindow::explanation() {
  // Read-only, with no wrap and no vertical scroll bar at a fixed 64-pixel height, so the form's
  // lines show as a fixed banner.
  Memo2 = new QPlainTextEdit;
  Memo2->setReadOnly(true);
  QStringList lines;
  for (const auto& line : form_.Memo2) lines << displayText(line);
  Memo2->setPlainText(lines.join('\n'));
  Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo2->setStyleSheet("QPlainTextEdit { background: teal; color: white; font-weight: bold; }");
  Memo2->setFixedHeight(64);
  Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return Memo2;
}

QWidget* IncorporationWindow::progress() {
  auto* box = new QWidget;
  auto* grid = new QGridLayout(box);
  // A monospaced face lines up the label texts in the first column; the style hint lets a
  // fixed-pitch font stand in when Liberation Mono is missing.
  QFont mono("Liberation Mono");
  mono.setStyleHint(QFont::Monospace);
  // There is one grid row per BarLabels entry, label on the left and bar on the right; bars and
  // barLabels keep the same order, which showProgress relies on.
  for (std::size_t i = 0; i < form_.BarLabels.size(); ++i) {
    auto* label = new QLabel(displayText(form_.BarLabels[i]));
    label->setFont(mono);
    auto* bar = new QProgressBar;
    bar->setValue(0);
    grid->addWidget(label, static_cast<int>(i), 0);
    grid->addWidget(bar, static_cast<int>(i), 1);
    barLabels.push_back(label);
    bars.push_back(bar);
  }
  return box;
}

// The month list is rebuilt when the focus enters it from another control, not when it comes
// back from the list's own drop-down or from another window: the month just picked stays.
bool IncorporationWindow::eventFilter(QObject* watched, QEvent* event) {
  // Ignored during a run, so entering the list then does not rebuild it.
  if (watched == combomes && event->type() == QEvent::FocusIn && !form_.Running()) {
    Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Example: tabbing or clicking into the list from the folder field rebuilds it through
    // combomesEnter, while closing its drop-down returns focus with PopupFocusReason and leaves it
    // alone.
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
      run(&TFRMINCORPORA::combomesEnter);
  }
  return QWidget::eventFilter(watched, event);
}

void IncorporationWindow::toForm() {
  form_.ComboBox1 = ComboBox1->text().toStdString();
  form_.combomes.ItemIndex = combomes->currentIndex();
  form_.chdiario.Checked = chdiario->isChecked();
}

void IncorporationWindow::showProgress() {
  // The i-th state feeds the i-th bar built in progress.
  const incorporation::ProgressBar* states[] = {&form_.BAR3, &form_.Bar1, &form_.BAR2, &form_.BAR4,
                                                &form_.BAR5};
  for (std::size_t i = 0; i < bars.size(); ++i) {
    // The maximum is set before the value because QProgressBar ignores a value outside its current
    // range; for example, Position 500 against an old maximum of 100 would be dropped.
    bars[i]->setMaximum(states[i]->Max);
    bars[i]->setValue(states[i]->Position);
  }
  BtnGerar->setEnabled(form_.BtnGerar.Enabled);
  Button1->setEnabled(form_.Button1.Enabled);
  BitBtn1->setEnabled(form_.BitBtn1.Enabled);
  btnconfig->setEnabled(form_.btnconfig.Enabled);
  btnsituacao->setEnabled(form_.btnsituacao.Enabled);
  chdiario->setEnabled(form_.chdiario.Enabled);
}

void IncorporationWindow::fromForm() {
  setWindowTitle(displayText(form_.Caption));
  ComboBox1->setText(QString::fromStdString(form_.ComboBox1));
  {
    // Blocks the combo box's signals while it is cleared and refilled, so the rebuild emits no
    // index changes.
    QSignalBlocker quiet(combomes);
    combomes->clear();
    for (const auto& item : form_.combomes.Items) combomes->addItem(displayText(item));
    // ItemIndex is applied after the items are added, so it indexes the new list; -1 leaves
    // nothing selected.
    combomes->setCurrentIndex(form_.combomes.ItemIndex);
    combomes->setEnabled(form_.combomes.Enabled);
  }
  chdiario->setChecked(form_.chdiario.Checked);
  BtnCancelar->setText(displayText(form_.BtnCancelar.Caption));
  showProgress();
}

void IncorporationWindow::run(void (TFRMINCORPORA::*handler)()) {
  // During a run the handler acts on the form as it stands: widget values are not written in, so a
  // cancel request leaves the form's folder, month and check box as they are.
  if (!form_.Running()) toForm();
  (form_.*handler)();
  // Checked after the handler, so a handler that ends with no run going refreshes every widget,
  // while one that leaves a run going leaves them to OnRepaint.
  if (!form_.Running()) fromForm();
}

void IncorporationWindow::closeEvent(QCloseEvent* event) {
  // While the form is running, the close is refused and turned into a cancel request, so the
  // window stays open.
  if (form_.Running()) {
    event->ignore();
    form_.btncancelarClick();
    return;
  }
  QWidget::closeEvent(event);
}

void IncorporationWindow::showEvent(QShowEvent* event) {
  // shown_ limits FormShow and the first fill to the first show; later shows, such as after a
  // minimise, change nothing.
  if (!shown_) {
    shown_ = true;
    form_.FormShow();
    fromForm();
  }
  QWidget::showEvent(event);
}

}  // namespace incorpora::gui
