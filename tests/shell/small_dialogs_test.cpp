/*
 * Drives the wait window, the folder picker and the drive check against a scripted UI, then checks
 * the transcript, the messages and, for the picker, real folders under the fixture's folder. The
 * wait window registers itself as the global frmAguardeVista while it lives; its destruction
 * unregisters it, drops the wait cursor and adds a WaitHidden entry. The picker's buttons act on
 * the path last passed to RzShellTree1Change, so each test sets that path before clicking.
 */
#include <filesystem>
#include <fstream>

#include "app/drive.h"
#include "common/frm_aguarde_vista.h"
#include "common/frm_open_diretorio.h"
#include "support/installation_fixture.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;
using Kind = ui::TranscriptEntry::Kind;

TEST(TfrmAguardeVista, AWaitWithProgressShowsTheBarOnlyForMoreThanOneStep) {
  struct Case {
    int tag;
    int max;
    bool barShown;
  };
  // Tag 99 with Max 10 shows the bar and replaces the caption with "Aguarde..."; Max 1 hides the
  // bar even with tag 99; tag 0 hides it and keeps "Gerando...".
  for (Case c : {Case{99, 10, true}, Case{99, 1, false}, Case{0, 10, false}}) {
    ui::ScriptedUi ui;
    {
      TfrmAguardeVista wait(ui);
      EXPECT_EQ(frmAguardeVista, &wait);
      wait.Tag = c.tag;
      wait.lblCaption = "Gerando...";
      wait.Progress.Max = c.max;
      wait.Show();
      EXPECT_TRUE(ui.waitCursor());
      EXPECT_EQ(ui.processEventsCount(), 1);
      EXPECT_EQ(wait.Progress.Visible, c.barShown);
      EXPECT_EQ(wait.lblCaption, c.tag == 99 ? "Aguarde..." : "Gerando...");
      wait.Lmens1 = "Fichas";
      wait.StepIt();
      wait.Repaint();
    }
    // Checked after the inner block closes, so the window's destructor has already run.
    EXPECT_EQ(frmAguardeVista, nullptr);
    EXPECT_FALSE(ui.waitCursor());
    const auto& t = ui.transcript();
    // Index 1 is the update after one StepIt, with position 1 and the status from Lmens1; index 2
    // is the hide.
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1].kind, Kind::Wait);
    EXPECT_EQ(t[1].wait.status, "Fichas");
    EXPECT_EQ(t[1].wait.position, 1);
    EXPECT_EQ(t[1].wait.progressVisible, c.barShown);
    EXPECT_EQ(t[2].kind, Kind::WaitHidden);
  }
}

class TfrmOpenDiretorioTest : public InstallationTest {
 protected:
  // The status bar holds the folder with exactly one trailing "/", whether the change gave the
  // path with or without one.
  std::string here() const { return folder.string() + "/"; }
};

TEST_F(TfrmOpenDiretorioTest, SelectingAFolderPutsItInTheStatusBarAndSelectReturnsIt) {
  TfrmOpenDiretorio dialog(ui);
  dialog.RzShellTree1Change(folder.string());
  EXPECT_EQ(dialog.RzStatusBar1, here());
  dialog.RzShellTree1Change(here());
  EXPECT_EQ(dialog.RzStatusBar1, here());
  dialog.btnSelecionarClick();
  EXPECT_TRUE(dialog.Closed());
  EXPECT_EQ(dialog.DiretorioSelecionado, here());
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(TfrmOpenDiretorioTest, AMissingFolderIsRefusedAndTheDialogStays) {
  TfrmOpenDiretorio dialog(ui);
  // A lone backslash and a missing subfolder are each refused on select, and the delete that
  // follows is refused too, which makes three identical messages.
  for (const std::string& status : {std::string("\\"), (folder / "nada").string()}) {
    dialog.RzShellTree1Change(status);
    dialog.btnSelecionarClick();
  }
  dialog.btnDeletarPastaClick();
  EXPECT_FALSE(dialog.Closed());
  EXPECT_EQ(ui.lines(),
            std::vector<std::string>(
                3, "[Incorpora] Diretório Selecionado Não Existe ou Caminho Inválido!"));
  dialog.btnSairClick();
  EXPECT_TRUE(dialog.Closed());
  EXPECT_EQ(dialog.DiretorioSelecionado, "");
}

TEST_F(TfrmOpenDiretorioTest, NewFolderTakesTheTypedNameOrTheDefaultWhenCancelled) {
  // Answers are used in order: cancelling the first prompt creates the default "Nova Pasta", the
  // backslash in the second makes nested folders, and the third names a folder that now exists.
  ui::ScriptedUi answers({"<cancelar>", "Dados\\2018", "Nova Pasta"});
  TfrmOpenDiretorio dialog(answers);
  dialog.RzShellTree1Change(folder.string());
  dialog.btnNovaPastaClick();
  EXPECT_TRUE(fs::is_directory(folder / "Nova Pasta"));
  dialog.btnNovaPastaClick();
  EXPECT_TRUE(fs::is_directory(folder / "Dados" / "2018"));
  dialog.btnNovaPastaClick();
  EXPECT_EQ(answers.lines(), std::vector<std::string>{"[Incorpora] Diretório Já Existe!"});
  EXPECT_EQ(answers.transcript()[0].message.caption, "Nova Pasta");
  EXPECT_EQ(answers.transcript()[0].detail, "Digite o Nome:");
  // Creating folders leaves the selection where it was.
  EXPECT_EQ(dialog.RzStatusBar1, here());
}

TEST_F(TfrmOpenDiretorioTest, DeleteRemovesOnlyAnEmptyFolderWithoutAsking) {
  fs::create_directories(folder / "vazia");
  fs::create_directories(folder / "cheia");
  std::ofstream(folder / "cheia" / "a.txt") << "a";
  TfrmOpenDiretorio dialog(ui);
  dialog.RzShellTree1Change((folder / "vazia").string());
  dialog.btnDeletarPastaClick();
  EXPECT_FALSE(fs::exists(folder / "vazia"));
  dialog.RzShellTree1Change((folder / "cheia").string());
  dialog.btnDeletarPastaClick();
  EXPECT_TRUE(fs::exists(folder / "cheia" / "a.txt"));
  EXPECT_TRUE(ui.messages().empty());
}

// Letters match the Unidade_ keys in either case; B maps to a missing path and C has no key, and
// each of those two failures beeps once.
TEST_F(TfrmOpenDiretorioTest, DriveReadyFollowsTheDriveMapAndBeepsWhenNoMediumAnswers) {
  writeIni("Unidade_A=" + folder.string() + "\nUnidade_B=/nao/existe\n");
  EXPECT_TRUE(DriveReady(application(), 'a'));
  EXPECT_TRUE(DriveReady(application(), 'A'));
  EXPECT_FALSE(DriveReady(application(), 'B'));
  EXPECT_FALSE(DriveReady(application(), 'C'));
  int beeps = 0;
  for (const auto& e : ui.transcript()) beeps += e.kind == Kind::Beep;
  EXPECT_EQ(beeps, 2);
}

}  // namespace
}  // namespace incorpora::testing
