/*
 * Builds the pick-list dialog over TfrmlocalizALOCAL: a search row, a grid filled from cdsAux, and
 * confirm and cancel buttons. Each action goes through the base's run with a lambda that calls one
 * form handler. Around that call, toForm and fromForm carry the search text and the grid selection
 * between the widgets and the form.
 */
#include "gui/lookup_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "gui/dataset_table.h"
#include "gui/qt_ui.h"

namespace incorpora::gui {

LookupDialog::LookupDialog(settings::TfrmlocalizALOCAL& form, QWidget* parent)
    : FormDialog(form, parent), form_(form) {
  setWindowTitle(displayText(form.Caption));
  EDNOME = new QLineEdit;
  EDNOME->setObjectName("EDNOME");
  btnprocura = new QPushButton(QString::fromUtf8("Procurar"));
  gridpesquisa = makeGrid();
  gridpesquisa->setObjectName("gridpesquisa");
  // Light yellow rows, a teal title row, and the chosen row white on dark blue.
  gridpesquisa->setStyleSheet(
      "QTableWidget { background: #FEFAD8; selection-background-color: #004080; "
      "selection-color: white; } QHeaderView::section { background: teal; color: white; }");
  btnok = new QPushButton(QString::fromUtf8("Confirmar"));
  btncancela = new QPushButton(QString::fromUtf8("Cancelar"));
  // Enter belongs to the search edit and the grid, not to a default button.
  for (QPushButton* b : {btnprocura, btnok, btncancela}) b->setAutoDefault(false);

  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(EDNOME);
  searchRow->addWidget(btnprocura);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnok);
  buttons->addWidget(btncancela);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(displayText(form.Label)));
  layout->addLayout(searchRow);
  layout->addWidget(gridpesquisa);
  layout->addLayout(buttons);
  resize(620, 420);

  // The search button and Enter in the edit share one handler, btnprocuraClick.
  auto search = [this] { run([this] { form_.btnprocuraClick(); }); };
  connect(btnprocura, &QPushButton::clicked, this, search);
  connect(EDNOME, &QLineEdit::returnPressed, this, search);
  auto confirm = [this] { run([this] { form_.btnokClick(); }); };
  connect(btnok, &QPushButton::clicked, this, confirm);
  // Enter or a double click on a row.
  connect(gridpesquisa, &QTableWidget::cellActivated, this, confirm);
  connect(btncancela, &QPushButton::clicked, this,
          [this] { run([this] { form_.btncancelaClick(); }); });
  connect(gridpesquisa->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
    // Header clicks past cdsAux's last field are ignored. Otherwise the clicked column's field
    // name goes to TitleClick; for example, a click on column 0 passes the name of field 0.
    if (col < form_.cdsAux.fieldCount())
      run([this, col] { form_.TitleClick(form_.cdsAux.fields()[col].name); });
  });
}

void LookupDialog::toForm() {
  form_.EDNOME = EDNOME->text().toStdString();
  // The grid's current selection is handed to cdsAux through selectCurrent before a handler runs.
  selectCurrent(gridpesquisa, form_.cdsAux);
}

void LookupDialog::fromForm() {
  EDNOME->setText(QString::fromStdString(form_.EDNOME));
  fillGrid(gridpesquisa, form_.cdsAux);
  // The form asks for the grid's focus by naming it in ActiveControl; the request is cleared right
  // away, so it applies to one refresh only.
  if (form_.ActiveControl == "gridpesquisa") gridpesquisa->setFocus();
  form_.ActiveControl.clear();
}

}  // namespace incorpora::gui
