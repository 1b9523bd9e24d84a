/*
 * Drives the settings screen and its lookup with real clicks and keystrokes, while a Person
 * answers each modal window as it opens. Each test queues its steps with the Person before calling
 * show. show opens the screen modally and returns only once it closes; the steps run from the
 * Person's timer inside that modal loop. TearDown then requires that every queued step was used
 * and that no window went unanswered, and rows reads CONFIG back to check what the screen saved.
 */
#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

#include "gui/lookup_dialog.h"
#include "gui/qt_ui.h"
#include "gui/settings_views.h"
#include "gui/settings_window.h"
#include "person.h"
#include "settings/config_tables.h"
#include "support/settings_fixture.h"

namespace incorpora::testing {
namespace {

using gui::LookupDialog;
using gui::SettingsWindow;
using Lines = std::vector<std::string>;

// The settings screen and its lookups as the Qt port shows them, used with the mouse and the
// keyboard; every box a real one, answered by its button.
class SettingsByHand : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // The Qt views for the settings forms are registered with qt before any form is shown through
    // it.
    gui::registerSettingsViews(qt);
  }
  void TearDown() override {
    // Checked after the test body has returned, when every modal loop has already ended.
    EXPECT_TRUE(person.done()) << "a window the test waited for did not open";
    EXPECT_EQ(person.unexpected, Lines{});
    SettingsTest::TearDown();
  }
  // The screen over the folder's file set; returns how it closed.
  ui::Answer show(int tag = 0) {
    // The two functions read the fixture's fields on each call: the file-set folder and whether it
    // is present. A test may therefore change fileSetFolder before calling show. tag is passed
    // through to the form as given.
    settings::TFRMCONFIG form(*dm_, qt,
                              {[this] { return fileSetFolder; }, [this] { return present; }}, tag);
    return qt.showModal(form);
  }
  void configured(const std::string& codlo, const std::string& nome) {
    // EMPRESA 2, CODIF 1 and account 5001-7 are fixed; only the unit code and its name vary.
    settings::CreateConfigTables(*db_);
    db_->execute(
        "INSERT INTO CONFIG (CODLO, NOMECODLO, EMPRESA, CODIF, CONTA) VALUES (?, ?, 2, 1, "
        "'5001-7')",
        {codlo, nome});
  }
  // CONFIG as "CODLO|NOMECODLO|EMPRESA|CODIF|CONTA" lines.
  Lines rows() {
    Lines result;
    for (const std::string& line : configRows()) {
      std::vector<std::string> f;
      // bar is clamped to the line's size, so the last field is still taken and the loop then
      // stops. An empty field between two bars stays an empty string: "a||b" gives "a", "", "b".
      for (std::size_t at = 0, bar; at <= line.size(); at = bar + 1) {
        bar = std::min(line.find('|', at), line.size());
        f.push_back(line.substr(at, bar - at));
      }
      // Drops the third field of each configRows line and keeps the first, second, fourth, fifth
      // and sixth.
      result.push_back(f[0] + "|" + f[1] + "|" + f[3] + "|" + f[4] + "|" + f[5]);
    }
    return result;
  }

  gui::QtUi qt;
  // Its timer starts at construction and looks every 5 ms for a new modal window, so it is already
  // watching when show runs.
  Person person;
};

// The centre of the first cell whose text matches exactly, in viewport coordinates as Click
// expects. When no cell matches it gives (-1, -1), which lies outside every cell.
QPoint CellOf(QTableWidget* grid, const QString& text) {
  auto found = grid->findItems(text, Qt::MatchExactly);
  if (found.isEmpty()) return {-1, -1};
  return grid->visualItemRect(found.front()).center();
}

// Leaving an edit runs its check whenever the edit holds text, also when the text was put there
// by a lookup or did not change: the unit's name, the entity's and the supplier's show.
TEST_F(SettingsByHand, LeavingEachEditRunsItsCheckAfterALookupAndWithoutAChange) {
  configured("010100", "X");
  person.in<SettingsWindow>([this](SettingsWindow& w) {
    // Selecting the row and then pressing Alterar opens it for editing, with the unit code edit
    // holding the focus.
    Click(w.grid->viewport(), CellOf(w.grid, "010100"));
    Click(w.BtnAlterar);
    ASSERT_TRUE(w.dblocal->hasFocus());
    EXPECT_EQ(w.LABELEMPRESA->text(), "...");
    TypeInto(w.dblocal, "999999");
    // Queued from inside the window's step. The lookup opens over the settings window when Tab
    // leaves the unknown unit, and this step picks the single row found for the typed name.
    person.in<LookupDialog>([](LookupDialog& lookup) {
      // The accented letter goes out as a key event that carries its text, because it has no key
      // code of its own.
      TypeInto(lookup.EDNOME, QString::fromUtf8("câmara"));
      Press(lookup.EDNOME, Qt::Key_Return);
      ASSERT_EQ(lookup.gridpesquisa->rowCount(), 1);
      ASSERT_TRUE(lookup.gridpesquisa->hasFocus());
      Press(lookup.gridpesquisa, Qt::Key_Return);
    });
    // Press returns only after the lookup has closed, because the lookup runs its own modal loop
    // inside the key event.
    Press(w.dblocal, Qt::Key_Tab);  // no such unit: the lookup
    // The test platform has no window manager, so the window must be activated again before its
    // edits take keys.
    BackTo(&w);
    EXPECT_EQ(w.dblocal->text().toStdString(), "010100");
    EXPECT_EQ(w.dbnome->text().toStdString(), "X");
    ASSERT_TRUE(w.dblocal->hasFocus());
    Press(w.dblocal, Qt::Key_Tab);
    EXPECT_EQ(w.dbnome->text().toStdString(), "CÂMARA MUNICIPAL");

    // Clicking from one edit into the next leaves the first one, and its check fills the label
    // beside it.
    Click(w.DBEMPRESA);
    Click(w.DBFOR);
    EXPECT_EQ(w.LABELEMPRESA->text().toStdString(), "CAMARA MUNICIPAL DE VALE VERDE");
    Click(w.dbconta);
    EXPECT_EQ(w.FORNECEDOR->text().toStdString(), "CÂMARA MUNICIPAL DE VALE VERDE");
    Screenshot(&w, "configuracao-alterar.png");
    // BitBtn4 saves the row and goes back to the list page. BitBtn7 then closes the screen, so
    // show returns Cancel.
    Click(w.BitBtn4);
    EXPECT_EQ(w.PAGINA->currentIndex(), 0);
    Click(w.BitBtn7);
  });
  EXPECT_EQ(show(), ui::Answer::Cancel);
  // The saved row holds the name that the check put back, not the X the row started with.
  EXPECT_EQ(rows(), Lines{"010100|CÂMARA MUNICIPAL|2|1|5001-7"});
}

// Inserir imports the file set's entity; the supplier comes from its lookup, sorted by a click
// on a title and picked with a double click; Confirmar saves the row and Excluir removes it.
TEST_F(SettingsByHand, ANewRowFromTheImportAndTheLookupIsSavedAndDeleted) {
  person.in<SettingsWindow>([this](SettingsWindow& w) {
    Screenshot(&w, "configuracao-lista.png");
    // Both answers are queued before Inserir, which first asks whether to import the entity found
    // in the file set and then reports success.
    person.answers("foi encontrada nos arquivos", "Sim");
    person.answers("Importação efetuada com sucesso", "OK");
    Click(w.BtnIncluir);
    EXPECT_EQ(w.PAGINA->currentIndex(), 1);
    EXPECT_EQ(w.dblocal->text().toStdString(), "010100");
    EXPECT_EQ(w.dbnome->text().toStdString(), "CÂMARA MUNICIPAL");
    EXPECT_EQ(w.dbconta->text().toStdString(), "5001-7");
    person.in<LookupDialog>([](LookupDialog& lookup) {
      QHeaderView* titles = lookup.gridpesquisa->horizontalHeader();
      int codif = 0;
      // Clicks 5 px into the title of column 0 to sort the rows by CODIF.
      Click(titles->viewport(), {titles->sectionViewportPosition(codif) + 5, 5});
      ASSERT_GE(lookup.gridpesquisa->rowCount(), 2);
      EXPECT_LT(lookup.gridpesquisa->item(0, codif)->text().toInt(),
                lookup.gridpesquisa->item(1, codif)->text().toInt());
      Screenshot(&lookup, "localizar.png");
      DoubleClick(lookup.gridpesquisa->viewport(),
                  CellOf(lookup.gridpesquisa, QString::fromUtf8("CÂMARA MUNICIPAL DE VALE VERDE")));
    });
    // The lookup step queued above answers the dialog that this button opens.
    Click(w.BtnConsultaFOR);
    EXPECT_EQ(w.FORNECEDOR->text().toStdString(), "CÂMARA MUNICIPAL DE VALE VERDE");
    EXPECT_EQ(w.DBFOR->text().toStdString(), "1");
    Screenshot(&w, "configuracao-cadastro.png");
    Click(w.BitBtn4);
    ASSERT_EQ(w.grid->rowCount(), 1);
    EXPECT_EQ(rows(), Lines{"010100|CÂMARA MUNICIPAL|2|1|5001-7"});

    // Queued before Excluir, which asks for confirmation.
    person.answers("Deseja excluir configurações", "Sim");
    Click(w.grid->viewport(), CellOf(w.grid, "010100"));
    Click(w.BtnExcluir);
    EXPECT_EQ(w.grid->rowCount(), 0);
    Click(w.BitBtn7);
  });
  show();
  EXPECT_EQ(rows(), Lines{});
}

// Each check before saving shows its box, in turn, as the row is filled in by hand.
TEST_F(SettingsByHand, EachCheckBeforeSavingShowsItsBox) {
  configured("020100", "GABINETE");
  // A folder with no file set. Its opening box is answered Não before the settings window step
  // runs.
  fileSetFolder = (folder / "nada").string() + "/";
  person.answers("Informe na tela inicial a pasta", "Não");
  person.in<SettingsWindow>([this](SettingsWindow& w) {
    // One OK answer for each check that fails below. After each box, BackTo gives the keyboard
    // back to the screen.
    for (const char* text :
         {"Código local deve conter 6 dígitos!", "Especifique o codigo",
          "não pode ser a própria prefeitura", "conta bancaria", "Código local já foi configurado"})
      person.answers(text, "OK");
    // Saving an empty row fails the unit-code check first.
    Click(w.BitBtn4);
    BackTo(&w);
    EXPECT_TRUE(w.dblocal->hasFocus());
    TypeInto(w.dblocal, "010100");
    Click(w.BitBtn4);
    BackTo(&w);
    EXPECT_TRUE(w.DBEMPRESA->hasFocus());
    // Entity 1 is refused by its own check; 2 passes, and the account check comes next.
    TypeInto(w.DBEMPRESA, "1");
    Click(w.BitBtn4);
    BackTo(&w);
    TypeInto(w.DBEMPRESA, "2");
    Click(w.BitBtn4);
    BackTo(&w);
    EXPECT_TRUE(w.dbconta->hasFocus());
    TypeInto(w.dbconta, "5001-7");
    // 020100 already has a row, so this save fails with the last box and stays on the entry page.
    TypeInto(w.dblocal, "020100");
    Click(w.BitBtn4);
    BackTo(&w);
    EXPECT_EQ(w.PAGINA->currentIndex(), 1);
    TypeInto(w.dblocal, "010100");
    Click(w.BitBtn4);
    EXPECT_EQ(w.PAGINA->currentIndex(), 0);
    Click(w.BitBtn7);
  });
  show(1);
  EXPECT_EQ(person.boxes,
            (Lines{"[Continuar?] Informe na tela inicial a pasta contendo os arquivos de "
                   "incorporação gerados na entidade!",
                   "[Atenção] Código local deve conter 6 dígitos!",
                   "[Atenção] Especifique o codigo da entidade!",
                   "[Atencao] A entidade selecionada para incorporação não pode ser a própria "
                   "prefeitura!",
                   "[Atenção] Número da conta bancaria para incorporação deve ser informada!",
                   "[Atenção] Código local já foi configurado anteriormente!"}));
  // The new 010100 row has an empty fourth field, because no supplier was chosen for it.
  EXPECT_EQ(rows(), (Lines{"010100|CÂMARA MUNICIPAL|2||5001-7", "020100|GABINETE|2|1|5001-7"}));
}

}  // namespace
}  // namespace incorpora::testing
