/*
 * Checks the Qt windows for the settings forms. One test builds a SettingsWindow over a form fed
 * by a ScriptedUi and drives it by direct widget calls. Two others show a form through
 * QtUi::showModal and act on the dialog from timers queued before the modal loop starts. save
 * keeps each grab in the scratch folder, and also in INCORPORA_SCREENSHOTS when that is set.
 */
#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/tdm.h"
#include "gui/lookup_dialog.h"
#include "gui/qt_ui.h"
#include "gui/settings_views.h"
#include "gui/settings_window.h"
#include "settings/config_tables.h"
#include "support/file_sets.h"
#include "support/settings_fixture.h"

namespace incorpora::testing {
namespace {

using settings::TFRMCONFIG;
using settings::TfrmlocalizALOCAL;

class SettingsWindowTest : public SettingsTest {
 protected:
  void save(QWidget& window, const char* name) {
    window.grab().save(QString::fromStdString((scratchDir() / name).string()));
    if (const char* dir = std::getenv("INCORPORA_SCREENSHOTS"))
      window.grab().save(QString::fromStdString(std::string(dir) + "/" + name));
  }
  settings::FileSetFolder files() {
    // The first function gives the folder of entity file set 1, and the second always reports it
    // present.
    return {[] { return entityFileSet(1); }, [] { return true; }};
  }
};

TEST_F(SettingsWindowTest, ListsTheRowsAndInsertsOneFromTheFileSet) {
  settings::CreateConfigTables(*db_);
  db_->execute(
      "INSERT INTO CONFIG (CODLO, NOMECODLO, EMPRESA, CODIF, CONTA, CONTAD) VALUES ('020100', "
      "'GABINETE DO PREFEITO', 2, 1, '5001-7', 1)");
  // The single scripted answer accepts the import that Inserir asks about.
  ui = ui::ScriptedUi({"sim"});
  TFRMCONFIG form(*dm_, ui, files());
  gui::SettingsWindow window(form);
  window.show();
  // Lets the shown window lay itself out and fill its grid before the test reads it.
  QApplication::processEvents();
  EXPECT_EQ(window.windowTitle().toStdString(), "Configurações Iniciais para incorporação.");
  EXPECT_EQ(window.PAGINA->currentIndex(), 0);
  ASSERT_EQ(window.grid->rowCount(), 1);
  EXPECT_EQ(window.grid->horizontalHeaderItem(5)->text().toStdString(), "DETALH. CÓD.");
  EXPECT_EQ(window.grid->item(0, 2)->text().toStdString(), "GABINETE DO PREFEITO");
  save(window, "settings-list.png");

  window.BtnIncluir->click();
  EXPECT_EQ(window.PAGINA->currentIndex(), 1);
  // While a row is being entered, the list tab cannot be chosen.
  EXPECT_FALSE(window.PAGINA->isTabEnabled(0));
  EXPECT_EQ(window.dblocal->text().toStdString(), "010100");
  EXPECT_EQ(window.dbnome->text().toStdString(), "CÂMARA MUNICIPAL");
  EXPECT_EQ(window.dbconta->text().toStdString(), "5001-7");
  window.DBFOR->setText("1");
  // setText emits no editingFinished, so the signal is emitted by hand to run the supplier lookup.
  emit window.DBFOR->editingFinished();
  EXPECT_EQ(window.FORNECEDOR->text().toStdString(), "CÂMARA MUNICIPAL DE VALE VERDE");
  save(window, "settings-entry.png");

  window.BitBtn4->click();
  EXPECT_EQ(window.PAGINA->currentIndex(), 0);
  EXPECT_EQ(window.grid->rowCount(), 2);
  // The ScriptedUi records every box as "[caption] text"; the last one is the import's message.
  EXPECT_EQ(ui.lines().back(), "[Atenção] Importação efetuada com sucesso!");
}

TEST_F(SettingsWindowTest, TheQtPortShowsTheLookupModallyAndReturnsTheChoice) {
  gui::QtUi qt;
  gui::registerSettingsViews(qt);
  TfrmlocalizALOCAL lookup(*dm_);
  lookup.Open("SELECT CODIF, NOME,INSMF AS CNPJ FROM DESFOR", {}, "NOME");
  // Once the window is up and its FormShow has run.
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [&] {
      // An ASSERT inside the lambda leaves only the lambda, so the dialog would then stay open.
      auto* dialog = qobject_cast<gui::LookupDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      // Searching for "for" must leave one row. That row's NOME is checked after the dialog
      // closes.
      dialog->EDNOME->setText("for");
      dialog->btnprocura->click();
      EXPECT_EQ(dialog->gridpesquisa->rowCount(), 1);
      save(*dialog, "lookup.png");
      dialog->btnok->click();
    });
  });
  // showModal returns only after btnok has closed the dialog, so both timers fire inside its loop.
  EXPECT_EQ(qt.showModal(lookup), ui::Answer::Ok);
  ASSERT_TRUE(lookup.Chosen());
  EXPECT_EQ(lookup.cdsAux.value("NOME").asText(), "FORNECEDOR DA PREFEITURA");
}

TEST_F(SettingsWindowTest, TheQtPortOpensTheSettingsScreenUntilFecharClosesIt) {
  gui::QtUi qt;
  gui::registerSettingsViews(qt);
  TFRMCONFIG form(*dm_, qt, files());
  bool listed = false;
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [&] {
      auto* window = qobject_cast<gui::SettingsWindow*>(QApplication::activeModalWidget());
      ASSERT_NE(window, nullptr);
      // Read inside the loop while the window still exists, and checked after showModal returns.
      listed = window->PAGINA->currentIndex() == 0 && window->grid->columnCount() == 6;
      window->BitBtn7->click();
    });
  });
  EXPECT_EQ(qt.showModal(form), ui::Answer::Cancel);
  EXPECT_TRUE(listed);
}

}  // namespace
}  // namespace incorpora::testing
