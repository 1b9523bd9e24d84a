/*
 * Handles the folder chooser's events. A tree change puts the folder, with a trailing separator,
 * into RzStatusBar1, and the buttons act on that text to select, create or remove a folder.
 * Selecting and leaving both set closed_, and leaving empties DiretorioSelecionado.
 */
#include "common/frm_open_diretorio.h"

#include <filesystem>
#include <system_error>

#include "platform/os/paths.h"

namespace incorpora {

namespace {

namespace fs = std::filesystem;

const char* kNotAFolder = "Diretório Selecionado Não Existe ou Caminho Inválido!";

bool IsFolder(const std::string& path) {
  std::error_code ec;
  // The error_code overload returns false for a missing or unreadable path instead of throwing.
  return fs::is_directory(os::nativePath(path), ec);
}

}  // namespace

void TfrmOpenDiretorio::RzShellTree1Change(const std::string& folder) {
  RzStatusBar1 = folder;
  if (!os::endsWithSeparator(folder)) {
    RzStatusBar1 += static_cast<char>(fs::path::preferred_separator);
  }
}

bool TfrmOpenDiretorio::StatusNamesAFolder() const { return IsFolder(RzStatusBar1); }

void TfrmOpenDiretorio::btnSelecionarClick() {
  // A bare "\\" is refused even when it names a folder.
  if (RzStatusBar1 != "\\" && StatusNamesAFolder()) {
    DiretorioSelecionado = RzStatusBar1;
    closed_ = true;
  } else {
    ui_.showMessage(ui::plainMessage(kNotAFolder));
  }
}

void TfrmOpenDiretorio::btnSairClick() {
  DiretorioSelecionado.clear();
  closed_ = true;
}

void TfrmOpenDiretorio::btnNovaPastaClick() {
  // The typed name is appended to the status text, which already ends in a separator.
  std::string path = RzStatusBar1 + ui_.inputBox("Nova Pasta", "Digite o Nome:", "Nova Pasta");
  if (IsFolder(path)) {
    ui_.showMessage(ui::plainMessage("Diretório Já Existe!"));
    return;
  }
  std::error_code ec;
  fs::create_directories(os::nativePath(path), ec);
}

void TfrmOpenDiretorio::btnDeletarPastaClick() {
  if (!StatusNamesAFolder()) {
    ui_.showMessage(ui::plainMessage(kNotAFolder));
    return;
  }
  std::error_code ec;
  // fs::remove deletes only an empty folder; with a non-empty one, ec holds the error and the
  // folder stays.
  fs::remove(os::nativePath(RzStatusBar1), ec);
}

}  // namespace incorpora
