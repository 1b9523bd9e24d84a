/*
 * Drives the generator window through Qt with simulated clicks, key presses and typing, on an
 * installation built from a fresh database, chart and ini. SetUp creates the application, data
 * module and main form in generator mode, then waits until the window is active. Person answers
 * expected message boxes and acts inside dialogs when they open. TearDown checks that every
 * awaited window opened and that nothing unexpected appeared, then destroys the window, form, data
 * module and application in that order.
 */
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QTest>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/startup.h"
#include "app/tdm.h"
#include "gui/directory_chooser_dialog.h"
#include "gui/generator_window.h"
#include "gui/main_form.h"
#include "gui/qt_ui.h"
#include "person.h"
#include "support/entity_database.h"
#include "support/installation_fixture.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The entity's generator window as the program shows it, used with the mouse and the keyboard.
class GeneratorByHand : public InstallationTest {
 protected:
  void SetUp() override {
    InstallationTest::SetUp();
    useYearlyDatabase(freshEntityDatabase());
    createChartDatabase();
    writeIni(standardIni());
    app_ = std::make_unique<app::Application>(qt, app::Installation{folder, "incorpora"});
    dm_ = std::make_unique<app::TDM>(*app_);
    dm_->DataModuleCreate();
    main_ = gui::CreateMainForm(app::Mode::Generator, *dm_, qt);
    // In generator mode the form's window is taken to be a GeneratorWindow.
    window = static_cast<gui::GeneratorWindow*>(main_.window.get());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  void TearDown() override {
    EXPECT_TRUE(person.done()) << "a window the test waited for did not open";
    EXPECT_EQ(person.unexpected, Lines{});
    main_.window.reset();  // before the form it shows
    main_ = {};
    dm_.reset();
    app_.reset();
    InstallationTest::TearDown();
  }

  gui::QtUi qt;
  std::unique_ptr<app::Application> app_;
  std::unique_ptr<app::TDM> dm_;
  gui::MainForm main_;
  gui::GeneratorWindow* window = nullptr;
  Person person;
};

// Gerar without a month opens the list; the month picked with the mouse, the folder chosen
// through its dialog, Gerar writes the file set and offers the receipt, shown in a preview.
TEST_F(GeneratorByHand, TheMonthTheFolderTheRunAndTheReceipt) {
  fs::path out = folder / "saida";
  fs::create_directories(out);
  Screenshot(window, "gerador-inicio.png");
  TypeInto(window->ComboBox1, QString::fromStdString(out.string() + "/"));
  // The answer is registered before the click, because the message box it answers opens during
  // that click.
  person.answers("Especifique o mês de referência!", "OK");
  Click(window->btngerar);
  BackTo(window);
  EXPECT_TRUE(window->combomes->view()->isVisible()) << "the list opens for the month";
  // Escape closes the list, so the mouse pick below starts from a closed list.
  Press(window->combomes->view(), Qt::Key_Escape);

  PickWithTheMouse(window->combomes, "02 - Fevereiro");
  // The chooser's action is set before its button is clicked; selecting right away keeps the typed
  // folder, as the next check shows.
  person.in<gui::DirectoryChooserDialog>(
      [](gui::DirectoryChooserDialog& chooser) { Click(chooser.btnSelecionar); });
  Click(window->ComboBox1Button);
  EXPECT_EQ(window->ComboBox1->text().toStdString(), out.string() + "/");

  person.answers("Arquivos de \"Fevereiro\" foram gerados com sucesso!", "Sim");
  person.in<QPrintPreviewDialog>([](QPrintPreviewDialog& preview) {
    Screenshot(&preview, "comprovante-previa.png");
    Press(&preview, Qt::Key_Escape);
  });
  Click(window->btngerar);
  EXPECT_TRUE(fs::exists(out / "INCORPA.XML"));
  // Month 2 writes its own journal file and none for a later month.
  EXPECT_TRUE(fs::exists(out / "INCORPA_DIARIO_02.XML"));
  EXPECT_FALSE(fs::exists(out / "INCORPA_DIARIO_03.XML"));
  // After a finished run the cancel button reads "Fechar" and the progress bar is full.
  EXPECT_EQ(window->btncancelar->text().toStdString(), "Fechar");
  EXPECT_EQ(window->Bar1->value(), window->Bar1->maximum());
  Screenshot(window, "gerador-fim.png");
}

}  // namespace
}  // namespace incorpora::testing
