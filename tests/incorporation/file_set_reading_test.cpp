/*
 * Tests how the incorporation form reads an entity's file set from a chosen folder: the version
 * check when a folder is picked, the month list taken from the summary file, the presence check,
 * how drive letters and folders are resolved, the month needed before the verification screen
 * opens, a missing column treated as a version conflict, and a set that keeps its rows after the
 * folder changes. Each test first calls start(), which copies a three-month set into
 * folder/arquivos and shows the form. The scripted UI is loaded with the answers a case needs, and
 * its transcript is compared afterwards.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "common/version.h"
#include "incorporation/incorporation_fixture.h"
#include "incorporation/packet_edits.h"
#include "interchange/file_set.h"
#include "interchange/file_set_reader.h"
#include "support/file_sets.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Adds nothing to the fixture; it only names the suite.
class FileSetReading : public IncorporationTest {};

// Builds the expected transcript line of the version-conflict question for a given file version.
// The running version comes from ExeVersionText(), so the expected text follows whichever build
// runs the test.
std::string conflict(const std::string& fileVersion) {
  return "[Atenção] Conflito de versão entre o arquivo gerado para incorporação e a versão atual "
         "do sistema. |  | O arquivo gerado para incorporação foi gerado através de uma versão "
         "mais antiga do VELU. Pois novas informações, necessárias para incorporação, podem não "
         "serem encontradas no arquivo. |  | Versão na entidade: " +
         fileVersion + " | Versão atual: " + ExeVersionText() +
         " |  | SOLUÇÃO: É necessário que o módulo principal seja atualizado na entidade antes de "
         "gerar o arquivo de incorporação! |  | Deseja tentar prosseguir com a incorporação mesmo "
         "assim?";
}

TEST_F(FileSetReading, TheChosenFolderIsCheckedAgainstTheRunningVersion) {
  start();
  // The set's version file, which the cases rewrite or delete.
  fs::path version = folder / "arquivos" / "INCORPVER.XML";
  struct Case {
    std::string name;
    std::function<void()> prepare;
    std::string answer;
    Lines lines;
    std::string folderAfter;
  };
  // The picker is answered with a file inside the set folder. The form keeps that file's folder,
  // as the expected folderAfter values show.
  std::string chosen = fileSetFolder() + "INCORPA.XML";
  // Blanks around the running version still match and ask nothing. A different version asks the
  // question, and answering "nao" empties the folder. A deleted version file is reported as
  // version "0", and answering "sim" keeps the folder.
  const std::vector<Case> cases = {
      {"same version", [] {}, "", {}, fileSetFolder()},
      {"blanks around it",
       [&] { setVersion(version, "  " + ExeVersionText() + " "); },
       "",
       {},
       fileSetFolder()},
      {"another version, No",
       [&] { setVersion(version, "8.21.25.4"); },
       "nao",
       {conflict("8.21.25.4")},
       ""},
      {"no version file, Yes",
       [&] { fs::remove(version); },
       "sim",
       {conflict("0")},
       fileSetFolder()},
  };
  // The cases share the folder and run in order, so each prepare starts from the previous case's
  // change. For example, the last case deletes the file that the third case rewrote.
  for (const Case& c : cases) {
    c.prepare();
    // The script holds only the chosen file when no question is expected, and otherwise also the
    // answer to the conflict question.
    ui = ui::ScriptedUi(c.answer.empty() ? Lines{chosen} : Lines{chosen, c.answer});
    // The folder is reset to another value before each click, so folderAfter can only come from
    // the click.
    form_->ComboBox1 = "A:\\";
    form_->ComboBox1ButtonClick();
    EXPECT_EQ(ui.lines(), c.lines) << c.name;
    EXPECT_EQ(form_->ComboBox1, c.folderAfter) << c.name;
    if (!c.lines.empty()) {
      // The conflict question defaults to No and has no owner form.
      EXPECT_EQ(ui.messages()[0].defaultButton, ui::Answer::No);
      EXPECT_EQ(ui.messages()[0].owner, ui::Owner::none());
    }
  }
  // Cancelling the picker leaves the folder that the last case kept.
  ui = ui::ScriptedUi({"<cancelar>"});
  form_->ComboBox1ButtonClick();
  EXPECT_EQ(form_->ComboBox1, fileSetFolder());
}

TEST_F(FileSetReading, TheMonthListComesFromTheSummaryFile) {
  start();
  form_->combomesEnter();
  // The set holds months 1 to 3, and the last month is preselected.
  EXPECT_EQ(form_->combomes.Items, (Lines{"Janeiro", "Fevereiro", "Março"}));
  EXPECT_EQ(form_->SelectedMonth, 3);
  // Pointing the folder at "vazia" and entering again keeps the three months already listed.
  form_->ComboBox1 = (folder / "vazia").string() + "/";
  form_->combomesEnter();
  EXPECT_EQ(form_->combomes.Items.size(), 3u);
}

TEST_F(FileSetReading, ThePresenceCheckNamesTheFirstMissingFile) {
  start();
  std::string f = fileSetFolder();
  struct Case {
    std::string removed;
    std::string line;
  };
  // The removals accumulate, so each newly removed file must be checked before every file removed
  // earlier. The message writes the name in its own casing and joins it to the folder with a
  // backslash.
  const std::vector<Case> cases = {
      {"INCORPA_DIARIO_02.XML",
       "Arquivo " + f + "\\Incorpa_diario_02.xml não foi encontrado no caminho \"" + f + "\"!"},
      {"INCORPAE.XML",
       "Arquivo " + f + "\\Incorpae.xml não foi encontrado no caminho \"" + f + "\"!"},
      {"INCORPAD.XML",
       "Arquivo " + f + "\\Incorpad.xml não foi encontrado no caminho \"" + f + "\"!"},
      {"INCORPA.XML",
       "Arquivo " + f + "\\Incorpa.xml não foi encontrado no caminho \"" + f + "\"!"},
      {"DECRETO.XML",
       "Arquivo " + f + "\\Decreto.XML não foi encontrado no caminho \"" + f + "\"!"},
  };
  // With month 3 chosen, the month-2 journal file is required too, as the first case shows.
  chooseMonth(3);
  ui = ui::ScriptedUi();
  // The complete set passes, and the fiscal year is read from it.
  EXPECT_TRUE(form_->PEGADODISQUETE());
  EXPECT_EQ(form_->FiscalYear, "2018");
  for (const Case& c : cases) {
    fs::remove(folder / "arquivos" / c.removed);
    ui = ui::ScriptedUi();
    EXPECT_FALSE(form_->PEGADODISQUETE()) << c.removed;
    ASSERT_EQ(ui.lines(), Lines{"[Atenção] " + c.line}) << c.removed;
    // A missing file is an error owned by the FRMINCORPORA form.
    EXPECT_EQ(ui.messages()[0].icon, ui::Icon::Error);
    EXPECT_EQ(ui.messages()[0].owner, ui::Owner::ofForm("FRMINCORPORA"));
  }
}

TEST_F(FileSetReading, DriveLettersGoThroughTheDriveMapAndFoldersAreProbed) {
  start();
  chooseMonth(2);
  // The month-3 set goes to folder/disquete, which the fixture's ini maps to Unidade_A.
  copyGeneratedFileSet(3, folder / "disquete");
  // Every name is lowered, so the passing cases show that files are found whatever their case.
  for (const auto& entry : fs::directory_iterator(folder / "disquete")) {
    std::string lower = entry.path().filename().string();
    for (char& c : lower) c = static_cast<char>(std::tolower(c));
    fs::rename(entry.path(), folder / "disquete" / lower);
  }
  struct Case {
    std::string folderText;
    bool ready;
    Lines lines;
  };
  // "A:\\" and "a:/" both go through the Unidade_A mapping. "B:\\" has no mapping, and the message
  // names only the letter. A missing path or an empty text fails and quotes the text. The set
  // folder with an extra slash passes.
  const std::vector<Case> cases = {
      {"A:\\", true, {}},
      {"a:/", true, {}},
      {"B:\\", false, {"[Atenção] Arquivo não foi encontrado no caminho \"B\"!"}},
      {"/nao/existe/",
       false,
       {"[Atenção] Arquivo não foi encontrado no caminho \"/nao/existe/\"!"}},
      {"", false, {"[Atenção] Arquivo não foi encontrado no caminho \"\"!"}},
      {fileSetFolder() + "/", true, {}},
  };
  for (const Case& c : cases) {
    ui = ui::ScriptedUi();
    form_->ComboBox1 = c.folderText;
    EXPECT_EQ(form_->PEGADODISQUETE(), c.ready) << c.folderText;
    EXPECT_EQ(ui.lines(), c.lines) << c.folderText;
  }
}

TEST_F(FileSetReading, SeeingTheSituationNeedsTheFilesAndAMonth) {
  start();
  // Without a month the form warns and opens no screen.
  form_->BitBtn1Click();
  EXPECT_EQ(ui.lines(), Lines{"[Atenção] Informe o mês!"});
  EXPECT_TRUE(verificationsOpened.empty());
  chooseMonth(2);
  form_->BitBtn1Click();
  ASSERT_EQ(verificationsOpened.size(), 1u);
  // With month 2 chosen, the verification screen gets the folder and that month.
  EXPECT_EQ(verificationsOpened[0], std::make_pair(fileSetFolder(), 2));
}

TEST_F(FileSetReading, AFileWithoutQuantasIsAVersionConflictThatGoesOn) {
  start();
  // Dropping QUANTAS from the summary file makes the configuration check report a version
  // conflict. The check still returns true after one error message owned by the application, and
  // the message names the missing column.
  dropColumn(folder / "arquivos" / "INCORPA.XML", "QUANTAS");
  chooseMonth(1);
  EXPECT_TRUE(form_->verificaconfig());
  ASSERT_EQ(ui.messages().size(), 1u);
  ui::Message m = ui.messages()[0];
  EXPECT_EQ(m.caption, "Atenção");
  EXPECT_EQ(m.icon, ui::Icon::Error);
  EXPECT_EQ(m.owner, ui::Owner::application());
  EXPECT_EQ(m.text.rfind("Conflito de versão entre o arquivo gerado para incorporação e a versão "
                         "atual do sistema. O arquivo",
                         0),
            0u);
  EXPECT_NE(m.text.find("\rSOLUÇÃO: É necessário que o módulo principal seja atualizado na "
                        "entidade antes de gerar o arquivo de incorporação! O seguinte erro "
                        "ocorreu:"),
            std::string::npos);
  EXPECT_NE(m.text.find("QUANTAS"), std::string::npos);
}

// What a run read stays what it works from: the folder rewritten afterwards (another month's set
// written over it, a file gone) changes none of its rows.
TEST_F(FileSetReading, TheSetIsReadOnceAndTheFolderIsNotReadAgain) {
  start();
  fs::path files = folder / "arquivos";
  // A fresh read of the form's folder. It lists no unreadable files, its last month is 3, and its
  // unit is the fixture's codlo.
  auto set = interchange::FileSet::read(form_->Folder());
  ASSERT_TRUE(set->unreadable().empty());
  EXPECT_EQ(set->lastMonth(), 3);
  EXPECT_EQ(set->unit(), codlo);
  dataset::Dataset before;
  // Loads the month-2 rows, indexed by CODLO, and records their count for after the rewrite.
  set->load(before, "incorpa.xml", "MES=2", "CODLO");
  const int rows = before.recordCount();
  ASSERT_GT(rows, 0);

  // Only the month-1 rows remain on disk, yet the load through kSummaryFile still returns the
  // earlier count and filter.
  keepRows(files / "INCORPA.XML",
           [](const dataset::Dataset& row) { return row.value("MES").asInt() == 1; });
  // The journal file is gone, but the set read earlier still reports it.
  fs::remove(files / "INCORPA_DIARIO_02.XML");
  dataset::Dataset after;
  set->load(after, interchange::kSummaryFile, "MES=2", "CODLO");
  EXPECT_EQ(after.recordCount(), rows);
  EXPECT_TRUE(set->has(interchange::journalFile(2)));
  EXPECT_EQ(after.filter(), "MES=2");
  EXPECT_EQ(set->lastMonth(), 3);

  // Cutting the amendments file to 100 bytes makes a new read list it as the only unreadable file.
  // The month-2 journal is missing from this read because it was deleted above.
  fs::resize_file(files / "INCORPAD.XML", 100);
  auto spoilt = interchange::FileSet::read(form_->Folder());
  ASSERT_EQ(spoilt->unreadable().size(), 1u);
  EXPECT_EQ(spoilt->unreadable()[0].file, "INCORPAD.XML");
  EXPECT_FALSE(spoilt->has(interchange::kAmendmentsFile));
  EXPECT_FALSE(spoilt->has(interchange::journalFile(2)));
}

}  // namespace
}  // namespace incorpora::testing
