/*
 * Builds the Qt window for TFrmChekInc. Under the headings ENTIDADE and PREFEITURA, one row per
 * Pair sets an entity grid on the left beside a town-hall grid on the right. Moving the left
 * grid's current row calls the form's Follow, which positions the right dataset; the window then
 * selects that row and bolds the rows the form marks. fromForm refills all eight grids, the
 * verdict and the list of disagreeing rows. Print and close go to the form through run(), and
 * closing the window calls FormClose.
 */
#include "gui/verification_window.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include "gui/dataset_table.h"
#include "gui/qt_ui.h"

namespace incorpora::gui {

using verification::Pair;

namespace {

// Captions and columns for one Pair's left and right grids.
struct PairView {
  const char* leftCaption;
  const char* rightCaption;
  std::vector<GridColumn> leftColumns;
  std::vector<GridColumn> rightColumns;
};

// Amendments show the same columns on both sides.
const std::vector<GridColumn> kAmendmentColumns = {
    {"DECRETO", "DECRETONUM"}, {"TIPO", "DECRETOTIPO"}, {"DT. DECRETO", "DTLAN"},
    {"VALOR", "VALOR"},        {"TIPO", "IE"},          {"UND. LOCAL", "CODLO"},
    {"CATEGORIA", "CATEC"},    {"FUNCIONAL", "CFPRO"}};

const PairView& View(Pair pair) {
  // Indexed by Pair's integer value, so the entry order must follow Pair's values, the same index
  // pairRow and fromForm use for left and right; the value must be 0 to 3. The static array is
  // built once, on the first call.
  static const PairView views[] = {
      {"[ ALTERAÇÃO DE DOTAÇÃO ]", "[ ALTERAÇÃO DE DOTAÇÃO ]", kAmendmentColumns,
       kAmendmentColumns},
      {"[ RECEITA ARRECADADA ]",
       "[ RECEITA INCORPORADA ]",
       {{"COD. RECEITA", "CODRE"},
        {"COD. PAT.", "BALCO"},
        {"VALOR", "VAREC_ACUMULADO"},
        {"ESPECIFICAÇÃO", "NOMRE"}},
       {{"COD. RECEITA", "CODRE"},
        {"COD. PAT.", "BALCO"},
        {"VALOR", "VAREC"},
        {"ESPECIFICAÇÃO", "NOMRE"}}},
      {"[ DESPESA ORÇAMENTÁRIA REALIZADA ]",
       "[ DESPESA ORÇAMENTÁRIA INCORPORADA ]",
       {{"UND. LOCAL", "CODLO"},
        {"CATEGORIA", "CATEC"},
        {"FUNCIONAL", "CFPRO"},
        {"EMP_ACU", "VADEM_ACUMULADO"},
        {"LIQ_ACU", "LIQ_ACUMULADO"},
        {"PG_ACU", "VAPAG_ACUMULADO"},
        {"COD. PAT.", "BALCO"}},
       {{"UND. LOCAL", "CODLO"},
        {"FICHA", "FICHA"},
        {"CATEGORIA", "CATEC"},
        {"FUNCIONAL", "CFPRO"},
        {"VALOR", "VADEM"},
        {"ANULA", "ANULA"},
        {"VALOR PG.", "VAPAG"},
        {"COD. PAT.", "BALCO"},
        {"APAGAR", "APAGAR"}}},
      {"[ DESPESA EXTRA REALIZADA ]",
       "[ DESPESA EXTRA INCORPORADA ]",
       {{"UND. LOCAL", "CODLO"},
        {"COD. PAT.", "BALCO"},
        {"DESCRIÇÃO UNID. LOCAL", "NOMECODLO"},
        {"VALOR PG.", "VAPAG_ACUMULADO"}},
       {{"UND. LOCAL", "CODLO"},
        {"FICHA", "FICHA"},
        {"CATEGORIA", "CATEC"},
        {"FUNCIONAL", "CFPRO"},
        {"VALOR", "VADEM"},
        {"VALOR PG.", "VAPAG"},
        {"COD. PAT.", "BALCO"}}},
  };
  return views[static_cast<int>(pair)];
}

// Top-to-bottom order of the rows, and the order fromForm fills them in.
constexpr Pair kPairs[] = {Pair::Amendments, Pair::Revenue, Pair::Budget, Pair::Extra};

QWidget* Group(const char* caption, QTableWidget* grid) {
  auto* box = new QGroupBox(QString::fromUtf8(caption));
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(grid);
  return box;
}

QLabel* Heading(const char* text) {
  auto* label = new QLabel(QString::fromUtf8(text));
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(
      "QLabel { background: navy; color: white; font-weight: bold; padding: 4px; }");
  return label;
}

}  // namespace

VerificationWindow::VerificationWindow(verification::TFrmChekInc& form, QWidget* parent)
    : FormDialog(form, parent), form_(form) {
  setWindowTitle(displayText(form.Caption));
  auto* layout = new QVBoxLayout(this);
  auto* headings = new QHBoxLayout;
  headings->addWidget(Heading("ENTIDADE"));
  headings->addWidget(Heading("PREFEITURA"));
  layout->addLayout(headings);
  // Stretch 1 on each row makes the four pairs share the spare height equally.
  for (Pair pair : kPairs) layout->addWidget(pairRow(pair), 1);
  differences = new QListWidget;
  differences->setObjectName("differences");
  differences->setMaximumHeight(120);
  layout->addWidget(differences);
  verdict = new QLabel;
  verdict->setObjectName("verdict");
  QFont bold = verdict->font();
  bold.setBold(true);
  verdict->setFont(bold);
  btnprint = new QPushButton(QString::fromUtf8("&Imprimir"));
  BitBtn1 = new QPushButton(QString::fromUtf8("&Fechar"));
  connect(btnprint, &QPushButton::clicked, this,
          [this] { run([this] { form_.btnprintClick(); }); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { run([this] { form_.BitBtn1Click(); }); });
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(verdict, 1);
  bottom->addWidget(btnprint);
  bottom->addWidget(BitBtn1);
  layout->addLayout(bottom);
  // As large as it was drawn, and never larger than the screen: on a laptop the grids scroll.
  QSize size(1440, 860);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableGeometry().size() - QSize(16, 48));
  resize(size);
}

QWidget* VerificationWindow::pairRow(Pair pair) {
  int i = static_cast<int>(pair);
  left[i] = makeGrid();
  right[i] = makeGrid();
  // Selected and focused cells: black on light orange.
  right[i]->setStyleSheet(
      "QTableWidget { selection-background-color: #F7DE9C; selection-color: black; }");
  // Only the left grid's moves are connected; the right grid is positioned from the form in
  // leftMoved.
  connect(left[i], &QTableWidget::currentCellChanged, this, [this, pair] { leftMoved(pair); });
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Group(View(pair).leftCaption, left[i]));
  layout->addWidget(Group(View(pair).rightCaption, right[i]));
  return row;
}

void VerificationWindow::fromForm() {
  for (Pair pair : kPairs) {
    int i = static_cast<int>(pair);
    fillGrid(left[i], form_.Left(pair), View(pair).leftColumns);
    fillGrid(right[i], form_.Right(pair), View(pair).rightColumns);
    paintMarks(pair);
  }
  verdict->setText(displayText(form_.Verdict));
  // Every row that must agree and does not, the books' own checks included.
  differences->clear();
  for (const auto& row : form_.Result.rows)
    if (!row.byDesign && !row.agrees())
      differences->addItem(QString::fromStdString(verification::RowText(row)));
  differences->setVisible(differences->count() > 0);
}

void VerificationWindow::leftMoved(Pair pair) {
  int i = static_cast<int>(pair);
  // The left grid's current row goes into the left dataset before Follow reads it.
  selectCurrent(left[i], form_.Left(pair));
  form_.Follow(pair);
  dataset::Dataset& ds = form_.Right(pair);
  // recNo is 1-based and 0 means no current record; record 3 selects grid row 2. Signals are
  // blocked so selecting the row emits nothing.
  if (ds.fieldCount() > 0 && ds.recNo() > 0) {
    QSignalBlocker quiet(right[i]);
    right[i]->selectRow(ds.recNo() - 1);
  }
  paintMarks(pair);
}

// Banded rows; the rows matching the left grid's current row bold on light yellow.
void VerificationWindow::paintMarks(Pair pair) {
  QTableWidget* grid = right[static_cast<int>(pair)];
  for (int r = 0; r < grid->rowCount(); ++r) {
    // Marked takes 1-based record numbers: grid row 0 asks about record 1.
    bool marked = form_.Marked(pair, r + 1);
    QColor band = marked ? QColor(254, 250, 216)
                         : ((r + 1) % 2 ? QColor(239, 239, 230) : QColor(247, 247, 239));
    for (int c = 0; c < grid->columnCount(); ++c) {
      QTableWidgetItem* item = grid->item(r, c);
      if (!item) continue;
      item->setBackground(band);
      item->setForeground(Qt::black);
      QFont font = item->font();
      font.setBold(marked);
      item->setFont(font);
    }
  }
  // Columns are sized again because bold text can be wider.
  grid->resizeColumnsToContents();
}

void registerVerificationView(QtUi& ui) {
  // The dynamic_cast throws std::bad_cast if the form registered under this name is of another
  // type.
  ui.registerFormView(verification::TFrmChekInc::kName, [](ui::Form& form, QWidget* parent) {
    return std::make_unique<VerificationWindow>(dynamic_cast<verification::TFrmChekInc&>(form),
                                                parent);
  });
}

void VerificationWindow::reject() {
  // FormClose runs before the dialog closes, on Escape, the close button or reject from code.
  form_.FormClose();
  FormDialog::reject();
}

}  // namespace incorpora::gui
