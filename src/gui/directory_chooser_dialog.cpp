/*
 * Builds the Qt view of the folder chooser TfrmOpenDiretorio. A QFileSystemModel that lists only
 * folders and drives feeds a tree with one column. Each change of the tree's current folder and
 * each button click calls the chooser's matching handler. afterHandler then copies the chooser's
 * status text to the status bar and accepts the dialog once the chooser says it is closed.
 * Selecting a folder sets revealPending_, which keeps expanding and centring the current folder
 * while the model loads rows, until the person scrolls or clicks.
 */
#include "gui/directory_chooser_dialog.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace incorpora::gui {

DirectoryChooserDialog::DirectoryChooserDialog(TfrmOpenDiretorio& chooser,
                                               const QString& startFolder, QWidget* parent)
    : QDialog(parent),
      RzShellTree1(new QTreeView),
      RzStatusBar1(new QStatusBar),
      btnNovaPasta(new QPushButton("Nova Pasta")),
      btnDeletarPasta(new QPushButton("Deletar Pasta")),
      btnSelecionar(new QPushButton("Selecionar")),
      btnSair(new QPushButton("Sair")),
      chooser_(chooser),
      model_(new QFileSystemModel(this)) {
  setWindowTitle(QString::fromUtf8(TfrmOpenDiretorio::kCaption));
  resize(452, 389);
  // Only folders and drives are listed, and the . and .. entries are left out.
  model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  model_->setRootPath(QDir::rootPath());
  RzShellTree1->setModel(model_);
  // Column 0 is the folder name; the size, type and date columns are hidden.
  for (int column = 1; column < model_->columnCount(); ++column) RzShellTree1->hideColumn(column);
  RzShellTree1->header()->hide();
  RzStatusBar1->setSizeGripEnabled(false);
  for (QPushButton* b : {btnSelecionar, btnSair}) b->setCursor(Qt::PointingHandCursor);

  auto* top = new QHBoxLayout;
  top->addWidget(btnNovaPasta);
  top->addWidget(btnDeletarPasta);
  top->addStretch();
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(btnSelecionar);
  bottom->addWidget(btnSair);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(RzShellTree1, 1);
  layout->addLayout(bottom);
  layout->addWidget(RzStatusBar1);

  // The chooser receives the full path of the new current folder, whether a click or selectFolder
  // made it current.
  connect(RzShellTree1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            chooser_.RzShellTree1Change(model_->filePath(current).toStdString());
            afterHandler();
          });
  connect(btnNovaPasta, &QPushButton::clicked, this, [this] {
    chooser_.btnNovaPastaClick();
    afterHandler();
  });
  connect(btnDeletarPasta, &QPushButton::clicked, this, [this] {
    chooser_.btnDeletarPastaClick();
    afterHandler();
  });
  connect(btnSelecionar, &QPushButton::clicked, this, [this] {
    chooser_.btnSelecionarClick();
    afterHandler();
  });
  connect(btnSair, &QPushButton::clicked, this, [this] {
    chooser_.btnSairClick();
    afterHandler();
  });
  // The model reads and sorts folders in the background: the current folder is shown again as
  // rows arrive, until the person scrolls or clicks the tree.
  auto revealLater = [this] {
    // The reveal waits for the next turn of the event loop, so the rows just loaded are in the
    // view before it scrolls.
    if (revealPending_) QTimer::singleShot(0, this, [this] { revealCurrent(); });
  };
  connect(model_, &QFileSystemModel::directoryLoaded, this, revealLater);
  connect(model_, &QFileSystemModel::layoutChanged, this, revealLater);
  // actionTriggered comes from the person's use of the scroll bar and not from scrollTo, so the
  // reveal does not cancel itself.
  connect(RzShellTree1->verticalScrollBar(), &QScrollBar::actionTriggered, this,
          [this] { revealPending_ = false; });
  connect(RzShellTree1, &QTreeView::clicked, this, [this] { revealPending_ = false; });
  // A start folder that is empty or does not exist leaves the tree with no current folder.
  if (!startFolder.isEmpty() && QDir(startFolder).exists()) selectFolder(startFolder);
}

void DirectoryChooserDialog::selectFolder(const QString& folder) {
  // cleanPath removes . segments and a trailing separator, the form the model indexes by; a path
  // the model does not know gives an invalid index.
  QModelIndex index = model_->index(QDir::cleanPath(folder));
  RzShellTree1->setCurrentIndex(index);
  revealPending_ = true;
  revealCurrent();
}

void DirectoryChooserDialog::revealCurrent() {
  QModelIndex current = RzShellTree1->currentIndex();
  // Every ancestor is expanded up to the root, so the current folder's row exists in the view
  // before it is scrolled to.
  for (QModelIndex parent = current.parent(); parent.isValid(); parent = parent.parent()) {
    RzShellTree1->expand(parent);
  }
  RzShellTree1->scrollTo(current, QAbstractItemView::PositionAtCenter);
}

void DirectoryChooserDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only a shown tree scrolls; its rows are laid out after this event.
  QTimer::singleShot(0, this, [this] { revealCurrent(); });
}

void DirectoryChooserDialog::afterHandler() {
  // The status bar is refreshed after every handler, so it always shows the chooser's latest text.
  RzStatusBar1->showMessage(QString::fromStdString(chooser_.RzStatusBar1));
  // accept is used whichever handler closed the chooser, so the dialog's result is Accepted in
  // every case.
  if (chooser_.Closed()) accept();
}

}  // namespace incorpora::gui
