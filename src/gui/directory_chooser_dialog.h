#pragma once

#include <QDialog>
#include <QFileSystemModel>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeView>

#include "common/frm_open_diretorio.h"

namespace incorpora::gui {

// The view of the folder chooser: a folder tree, the status bar and the four buttons.
class DirectoryChooserDialog : public QDialog {
  Q_OBJECT

 public:
  DirectoryChooserDialog(TfrmOpenDiretorio& chooser, const QString& startFolder,
                         QWidget* parent = nullptr);

  QTreeView* RzShellTree1;
  QStatusBar* RzStatusBar1;
  QPushButton* btnNovaPasta;
  QPushButton* btnDeletarPasta;
  QPushButton* btnSelecionar;
  QPushButton* btnSair;

  // Makes folder the tree's current one, as a click on it would.
  void selectFolder(const QString& folder);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void afterHandler();
  void revealCurrent();

  TfrmOpenDiretorio& chooser_;
  QFileSystemModel* model_;
  bool revealPending_ = false;
};

}  // namespace incorpora::gui
