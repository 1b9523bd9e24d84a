/*
 * Builds the Qt window for TFRMCONFIG: a header with the form's caption and read-only memo, then a
 * tab widget holding a list page (grid and record buttons) and an entry page of grouped edits.
 * Every button and lookup forwards its click to the matching form method through run(). Edits are
 * tied to row columns in edits_. Leaving one, by focus or by Enter, writes its text with SetField
 * and runs its exit check, and justLeft_ and leaving_ keep that from happening twice. toForm
 * pushes pending widget state into the form, and fromForm repaints every widget from it.
 */
#include "gui/settings_window.h"

#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <utility>

#include "gui/dataset_table.h"
#include "gui/qt_ui.h"

namespace incorpora::gui {

using settings::TFRMCONFIG;

// Tabs are added LISTA first, then CADASTRO, so index 0 is the list page and 1 the entry page;
// fromForm enables and selects tabs by these indices.
SettingsWindow::SettingsWindow(TFRMCONFIG& form, QWidget* parent)
    : FormDialog(form, parent), form_(form) {
  setWindowTitle(displayText(form.Caption));
  PAGINA = new QTabWidget;
  PAGINA->setObjectName("PAGINA");
  PAGINA->addTab(listPage(), "LISTA");
  PAGINA->addTab(entryPage(), "CADASTRO");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(header());
  layout->addWidget(PAGINA);
  resize(760, 600);
}

QWidget* SettingsWindow::header() {
  auto* box = new QWidget;
  auto* title = new QLabel(displayText(form_.Panel));
  title->setAlignment(Qt::AlignCenter);
  title->setStyleSheet(
      "QLabel { background: teal; color: white; font-weight: bold; padding: 6px; }");
  auto* memo = new QPlainTextEdit;
  memo->setReadOnly(true);
  QStringList lines;
  // One memo line per form line; NoWrap keeps each on a single row inside the fixed 100 px height.
  for (const std::string& line : form_.Memo) lines << displayText(line);
  memo->setPlainText(lines.join('\n'));
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo->setFixedHeight(100);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(title);
  layout->addWidget(memo);
  return box;
}

// The click calls the given TFRMCONFIG member inside run(), never straight from the signal.
// autoDefault is off so the button does not become the dialog's default button when it takes
// focus.
QPushButton* SettingsWindow::button(const char* caption, void (TFRMCONFIG::*click)()) {
  auto* b = new QPushButton(QString::fromUtf8(caption));
  b->setAutoDefault(false);
  connect(b, &QPushButton::clicked, this,
          [this, click] { run([this, click] { (form_.*click)(); }); });
  return b;
}

QWidget* SettingsWindow::listPage() {
  auto* page = new QWidget;
  auto* title = new QLabel(QString::fromUtf8("ENTIDADES CADASTRADAS PARA INCORPORAÇÃO"));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  // The & in each caption marks the Alt shortcut letter.
  BtnIncluir = button("&Inserir", &TFRMCONFIG::BtnIncluirClick);
  BtnAlterar = button("&Alterar", &TFRMCONFIG::BtnAlterarClick);
  BtnExcluir = button("&Excluir", &TFRMCONFIG::BtnExcluirClick);
  BitBtn7 = button("&Fechar", &TFRMCONFIG::BitBtn7Click);
  grid = makeGrid();
  grid->setObjectName("grid");
  auto* buttons = new QHBoxLayout;
  // The stretch pushes Fechar to the right, apart from the three record buttons.
  for (QPushButton* b : {BtnIncluir, BtnAlterar, BtnExcluir}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(BitBtn7);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(title);
  layout->addLayout(buttons);
  layout->addWidget(grid);
  return page;
}

// Records the edit's column and exit check in edits_ and installs this window as its event filter,
// so eventFilter sees its focus and key events.
QLineEdit* SettingsWindow::edit(const char* name, const std::string& column,
                                void (TFRMCONFIG::*exit)()) {
  auto* e = new QLineEdit;
  e->setObjectName(name);
  edits_[e] = {column, exit};
  e->installEventFilter(this);
  // Enter, or leaving after a change; what eventFilter did on the way out is not done twice.
  connect(e, &QLineEdit::editingFinished, this, [this, e] {
    // std::exchange clears justLeft_ while testing it. Example: tabbing out of dblocal, the
    // FocusOut filter runs left(dblocal) and sets justLeft_ to dblocal; the editingFinished that
    // follows finds it, resets it to null and returns, so the check runs once. Nothing runs while
    // a form call is under way.
    if (std::exchange(justLeft_, nullptr) == e || running()) return;
    left(e);
  });
  return e;
}

void SettingsWindow::left(QLineEdit* e) {
  // The DataEdit is copied so the deferred lambda holds no reference into edits_. leaving_ marks
  // the edit until the lambda starts, so toForm skips it instead of writing the same text on its
  // own.
  DataEdit edit = edits_.at(e);
  leaving_ = e;
  run([this, e, edit] {
    leaving_ = nullptr;
    // The exit check runs only when SetField returns true and the edit has one; dbnome is made
    // with none, so its text is only stored.
    if (form_.SetField(edit.column, e->text().toStdString()) && edit.exit) (form_.*edit.exit)();
  });
}

// A "..." tool button with the hint as its tooltip; its click goes through run() like button().
QToolButton* SettingsWindow::lookupButton(const char* name, const char* hint,
                                          void (TFRMCONFIG::*click)()) {
  auto* b = new QToolButton;
  b->setObjectName(name);
  b->setText("...");
  b->setToolTip(QString::fromUtf8(hint));
  connect(b, &QToolButton::clicked, this,
          [this, click] { run([this, click] { (form_.*click)(); }); });
  return b;
}

QWidget* SettingsWindow::unitGroup() {
  auto* group = new QGroupBox(QString::fromUtf8(" LOCAL [ 1 ] "));
  // dblocal holds CODLO, at most 6 characters; its check is dblocalExit.
  dblocal = edit("dblocal", "CODLO", &TFRMCONFIG::dblocalExit);
  dblocal->setMaximumWidth(120);
  dblocal->setMaxLength(6);
  btnconsulta =
      lookupButton("btnconsulta", "Consulta tabela de fichas", &TFRMCONFIG::btnconsultaClick);
  btnimporta = button("Importar Arquivos", &TFRMCONFIG::btnimportaClick);
  dbnome = edit("dbnome", "NOMECODLO", nullptr);
  dbnome->setMaxLength(50);
  auto* row = new QHBoxLayout;
  row->addWidget(dblocal);
  row->addWidget(btnconsulta);
  row->addStretch();
  row->addWidget(btnimporta);
  auto* layout = new QVBoxLayout(group);
  layout->addLayout(row);
  layout->addWidget(new QLabel(QString::fromUtf8("Nome da Entidade ")));
  layout->addWidget(dbnome);
  return group;
}

QWidget* SettingsWindow::entityGroup() {
  auto* group = new QGroupBox(QString::fromUtf8("Entidade [2]"));
  DBEMPRESA = edit("DBEMPRESA", "EMPRESA", &TFRMCONFIG::DBEMPRESAExit);
  DBEMPRESA->setMaximumWidth(120);
  BTNCONSULTAEMPRESA = lookupButton("BTNCONSULTAEMPRESA", "Consulta tabela de Vinculos",
                                    &TFRMCONFIG::BTNCONSULTAEMPRESAClick);
  LABELEMPRESA = new QLabel;
  auto* layout = new QHBoxLayout(group);
  layout->addWidget(DBEMPRESA);
  layout->addWidget(BTNCONSULTAEMPRESA);
  // Stretch factor 1 gives the label showing the form's LABELEMPRESA text the spare width of the
  // row.
  layout->addWidget(LABELEMPRESA, 1);
  return group;
}

QWidget* SettingsWindow::supplierGroup() {
  auto* group = new QGroupBox(QString::fromUtf8("Nome do Fornecedor  para Prefeitura [3]"));
  DBFOR = edit("DBFOR", "CODIF", &TFRMCONFIG::DBFORExit);
  DBFOR->setMaximumWidth(120);
  BtnConsultaFOR = lookupButton("BtnConsultaFOR", "Consulta tabela de Vinculos",
                                &TFRMCONFIG::BtnConsultaFORClick);
  FORNECEDOR = new QLabel;
  auto* layout = new QHBoxLayout(group);
  layout->addWidget(DBFOR);
  layout->addWidget(BtnConsultaFOR);
  layout->addWidget(FORNECEDOR, 1);
  return group;
}

QWidget* SettingsWindow::accountGroup() {
  auto* box = new QWidget;
  dbconta = edit("dbconta", "CONTA", &TFRMCONFIG::dbcontaExit);
  dbconta->setMaximumWidth(200);
  dbconta->setMaxLength(16);
  BTNCONSULTA2 = lookupButton("BTNCONSULTA2", "Consulta tabela de Contas Correntes",
                              &TFRMCONFIG::BTNCONSULTA2Click);
  // EdContaD is not in edits_, so it is never written back; fromForm fills it from CONTAD.
  EdContaD = new QLineEdit;
  EdContaD->setObjectName("EdContaD");
  EdContaD->setReadOnly(true);
  EdContaD->setMaximumWidth(80);
  QFont bold = EdContaD->font();
  bold.setBold(true);
  EdContaD->setFont(bold);
  auto* row = new QHBoxLayout;
  row->addWidget(dbconta);
  row->addWidget(BTNCONSULTA2);
  row->addWidget(EdContaD);
  row->addStretch();
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(displayText(
      "Número da Conta Corrente na Prefeitura \rpara lançamentos de incorporação [4]")));
  layout->addLayout(row);
  return box;
}

QWidget* SettingsWindow::entryPage() {
  auto* page = new QWidget;
  // Confirmar and Cancelar sit bottom right, after the stretch below the four groups.
  BitBtn4 = button("Confirmar", &TFRMCONFIG::BitBtn4Click);
  BitBtn5 = button("Cancelar", &TFRMCONFIG::BitBtn5Click);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn4);
  buttons->addWidget(BitBtn5);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(unitGroup());
  layout->addWidget(entityGroup());
  layout->addWidget(supplierGroup());
  layout->addWidget(accountGroup());
  layout->addStretch();
  layout->addLayout(buttons);
  return page;
}

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event) {
  auto* e = qobject_cast<QLineEdit*>(watched);
  // Only edits registered in edits_ get the handling below; every other object goes straight to
  // the base filter.
  if (!e || !edits_.contains(e)) return FormDialog::eventFilter(watched, event);
  // Leaving for another control of this window, not for a box or another window.
  if (event->type() == QEvent::FocusIn && justLeft_ == e) justLeft_ = nullptr;
  if (event->type() == QEvent::FocusOut && !running()) {
    Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Window deactivation and popups are not taken as leaving, so opening a box from the edit does
    // not run its check. Any other focus loss while nothing is running calls left() and sets
    // justLeft_ so the following editingFinished is skipped. A FocusIn on that same edit clears
    // justLeft_ first, so a later Enter there is not swallowed.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      left(e);
      justLeft_ = e;
    }
  }
  // Enter and the arrows move between these edits.
  if (event->type() == QEvent::KeyPress && (e == dblocal || e == dbnome || e == dbconta)) {
    int key = static_cast<QKeyEvent*>(event)->key();
    // Returning true eats the key, so the edit never sees Enter; the move of focus leaves it
    // through the FocusOut path instead. Only dblocal, dbnome and dbconta get this; other edits
    // keep the default keys.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
      focusNextChild();
      return true;
    }
    if (key == Qt::Key_Up) {
      focusPreviousChild();
      return true;
    }
  }
  return FormDialog::eventFilter(watched, event);
}

// Escape is the entry page's Cancelar; elsewhere it closes the screen.
void SettingsWindow::reject() {
  // The page is read from the form's PAGINA, not from the tab widget.
  if (form_.PAGINA == "CADASTRO") {
    run([this] { form_.BitBtn5Click(); });
    return;
  }
  FormDialog::reject();
}

void SettingsWindow::toForm() {
  // On the list page the grid's current row is handed to QLocal before anything else.
  if (form_.PAGINA == "LISTA") selectCurrent(grid, form_.QLocal);
  // In Browse there is no row being edited, so the edits' text is not written back.
  if (form_.QLocal.state() == dataset::DatasetState::Browse) return;
  // Text typed but not yet left behind.
  for (const auto& [e, edit] : edits_)
    if (e != leaving_ && e->text().toStdString() != form_.FieldText(edit.column))
      form_.SetField(edit.column, e->text().toStdString());
}

// Only the tab of the form's current page is enabled, so the person cannot switch pages by
// clicking tabs; the form alone decides the page.
void SettingsWindow::fromForm() {
  bool list = form_.PAGINA == "LISTA";
  PAGINA->setTabEnabled(0, list);
  PAGINA->setTabEnabled(1, !list);
  PAGINA->setCurrentIndex(list ? 0 : 1);
  // The grid is refilled only in Browse; while a row is being edited it keeps its last contents.
  // Each pair is a header and its dataset column.
  if (form_.QLocal.state() == dataset::DatasetState::Browse)
    fillGrid(grid, form_.QLocal,
             {{"ENTIDADE", "EMPRESA"},
              {"LOCAL", "CODLO"},
              {"NOME LOCAL", "NOMECODLO"},
              {"FORNECEDOR", "CODIF"},
              {"CONTA", "CONTA"},
              {"DETALH. CÓD.", "CONTAD"}});
  // Every edit is overwritten from the row, including text toForm stored moments before.
  for (const auto& [e, edit] : edits_) e->setText(displayText(form_.FieldText(edit.column)));
  EdContaD->setText(QString::fromStdString(form_.FieldText("CONTAD")));
  btnimporta->setText(displayText(form_.btnimporta));
  LABELEMPRESA->setText(displayText(form_.LABELEMPRESA));
  FORNECEDOR->setText(displayText(form_.FORNECEDOR));
  // An empty name would find the first unnamed widget: the focus stays where the person left it.
  QWidget* focus = form_.ActiveControl.empty()
                       ? nullptr
                       : findChild<QWidget*>(QString::fromStdString(form_.ActiveControl));
  if (focus) {
    // Signals of the widget taking focus are blocked while setFocus runs.
    QSignalBlocker quiet(focus);
    focus->setFocus();
  }
  // ActiveControl is a one-shot request: cleared after use, so the next fromForm leaves the focus
  // alone unless the form sets it again.
  form_.ActiveControl.clear();
}

}  // namespace incorpora::gui
