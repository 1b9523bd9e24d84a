/*
 * Tests the Qt layer on its own: message boxes built from the program's message description, and
 * the ui's choice of owner window. It also covers the wait window, the directory chooser dialog
 * over its form, and how the Qt application object passes exceptions thrown inside event handlers
 * to the program's handler. Each test builds only the widgets it needs. The single QApplication
 * they rely on is created by the test program's main.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <filesystem>
#include <stdexcept>

#include <gtest/gtest.h>

#include "app/application.h"
#include "common/frm_open_diretorio.h"
#include "gui/directory_chooser_dialog.h"
#include "gui/gui_application.h"
#include "gui/qt_ui.h"
#include "gui/wait_window.h"
#include "platform/ui/scripted_ui.h"
#include "support/test_database.h"

namespace incorpora::gui {
namespace {

namespace fs = std::filesystem;

TEST(QtMessageBox, ShowsTheMessageAsAsked) {
  ui::Message m;
  // The text separates lines with a carriage return, and the box is expected to show it as a
  // newline.
  m.text = "Primeira linha\rSegunda linha";
  m.caption = "Atenção";
  m.icon = ui::Icon::Question;
  m.buttons = ui::Buttons::YesNo;
  m.defaultButton = ui::Answer::No;
  QWidget owner;
  auto box = makeMessageBox(m, &owner);
  EXPECT_EQ(box->text(), QString::fromUtf8("Primeira linha\nSegunda linha"));
  EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Atenção"));
  EXPECT_EQ(box->icon(), QMessageBox::Question);
  EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
  EXPECT_EQ(box->parentWidget(), &owner);
  EXPECT_TRUE(box->detailedText().isEmpty());
  // The detailed text stays empty until the message carries a detail, which is then passed through
  // unchanged.
  m.detail = "file /x/VELU2018.FDB is not a valid database";
  EXPECT_EQ(makeMessageBox(m, &owner)->detailedText().toStdString(), m.detail);
}

TEST(QtMessageBox, ButtonsSpeakPortuguese) {
  ui::Message m;
  m.buttons = ui::Buttons::YesNo;
  auto box = makeMessageBox(m, nullptr);
  // The ampersand marks a keyboard accelerator and is removed before the label is compared.
  EXPECT_EQ(box->button(QMessageBox::Yes)->text().remove('&'), QString::fromUtf8("Sim"));
  EXPECT_EQ(box->button(QMessageBox::No)->text().remove('&'), QString::fromUtf8("Não"));
}

TEST(QtUi, OwnersAreTheMainWindowAFormOrNone) {
  QtUi ui;
  QWidget main, form;
  ui.setMainWindow(&main);
  ui.registerForm("FrmChekInc", &form);
  EXPECT_EQ(ui.ownerWindow(ui::Owner::application()), &main);
  EXPECT_EQ(ui.ownerWindow(ui::Owner::ofForm("FrmChekInc")), &form);
  EXPECT_EQ(ui.ownerWindow(ui::Owner::none()), nullptr);
}

TEST(WaitWindow, ShowsCaptionStatusAndProgress) {
  WaitWindow wait;
  // The status text, the flag that shows the bar and the bar's value 3 are checked below. The
  // second call, with the flag false, hides the bar again.
  wait.showState({"Aguarde...", "Gravando fichas", true, 3, 10});
  EXPECT_TRUE(wait.isVisible());
  EXPECT_EQ(wait.size(), QSize(400, 100));
  EXPECT_EQ(wait.Lmens1->text(), "Gravando fichas");
  // isVisibleTo checks visibility relative to the wait window rather than on screen.
  EXPECT_TRUE(wait.Progress->isVisibleTo(&wait));
  EXPECT_EQ(wait.Progress->value(), 3);
  wait.showState({"Aguarde...", "", false, 0, 1});
  EXPECT_FALSE(wait.Progress->isVisibleTo(&wait));
}

TEST(DirectoryChooserDialog, TheButtonsDriveTheChooser) {
  fs::path folder = testing::scratchDir() / "escolha";
  fs::create_directories(folder);
  // The scripted answer "Nova" is the name of the folder that the new-folder button creates.
  ui::ScriptedUi ui({"Nova"});
  TfrmOpenDiretorio chooser(ui);
  DirectoryChooserDialog dialog(chooser, QString::fromStdString(folder.string()));
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Selecione o Diretório"));
  // The status bar shows the starting folder with a slash appended, the same form the chooser
  // stores once Selecionar accepts.
  EXPECT_EQ(dialog.RzStatusBar1->currentMessage().toStdString(), folder.string() + "/");
  dialog.btnNovaPasta->click();
  EXPECT_TRUE(fs::is_directory(folder / "Nova"));
  dialog.btnSelecionar->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(chooser.DiretorioSelecionado, folder.string() + "/");
}

// An object whose event handler fails, as a button's click handler might.
class Failing : public QObject {
 protected:
  bool event(QEvent* e) override {
    // Only QEvent::User throws; every other event falls through to QObject's own handling.
    if (e->type() == QEvent::User) throw std::runtime_error("falha no clique");
    return QObject::event(e);
  }
};

TEST(GuiApplication, AnExceptionFromAnEventReachesTheHandlerAndTheProgramGoesOn) {
  ui::ScriptedUi ui;
  app::Application app(ui, app::Installation{"/nao/existe", "incorpora"});
  app.InstallExceptionHandler();
  auto* qt = static_cast<GuiApplication*>(QApplication::instance());
  qt->setHandler(&app);
  Failing failing;
  // Two events are posted so the test shows that the first exception does not stop the loop from
  // delivering the second. The handler is therefore expected to report twice.
  QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
  QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
  bool ranAfter = false;
  // A zero-delay timer queued after both events proves that the loop kept running past the
  // failures.
  QTimer::singleShot(0, [&] { ranAfter = true; });
  QCoreApplication::processEvents();
  // The handler is cleared before the local app object is destroyed, because the Qt application
  // outlives this test.
  qt->setHandler(nullptr);
  EXPECT_TRUE(ranAfter);
  EXPECT_EQ(ui.lines(), std::vector<std::string>(
                            2, "[Atenção] O seguinte erro ocorreu... | Erro:falha no clique"));
}

}  // namespace
}  // namespace incorpora::gui
