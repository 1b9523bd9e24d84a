#pragma once

#include <string>

#include "platform/ui/port.h"

namespace incorpora {

// The folder chooser: a folder tree, the chosen folder in the status bar, buttons to create and
// remove a folder, to select and to leave.
class TfrmOpenDiretorio {
 public:
  static constexpr const char* kCaption = "Selecione o Diretório";

  explicit TfrmOpenDiretorio(ui::Port& ui) : ui_(ui) {}

  // The status bar's text: the current folder with a trailing separator.
  std::string RzStatusBar1;
  // The choice; empty when the person left without choosing.
  std::string DiretorioSelecionado;
  bool Closed() const { return closed_; }

  void RzShellTree1Change(const std::string& folder);
  void btnSelecionarClick();
  void btnSairClick();
  void btnNovaPastaClick();
  void btnDeletarPastaClick();

 private:
  bool StatusNamesAFolder() const;

  ui::Port& ui_;
  bool closed_ = false;
};

}  // namespace incorpora
