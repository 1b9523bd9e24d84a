#include <QApplication>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QTest>

#include <gtest/gtest.h>

#include "app/startup.h"
#include "app/tdm.h"
#include "gui/incorporation_window.h"
#include "gui/main_form.h"
#include "gui/qt_ui.h"
#include "gui/report_preview.h"
#include "gui/settings_views.h"
#include "gui/settings_window.h"
#include "gui/verification_window.h"
#include "incorporation/incorporation_fixture.h"
#include "person.h"

namespace incorpora::testing {
namespace {

using Lines = std::vector<std::string>;

// The city hall's incorporation window as the program shows it, with real boxes and screens,
// used by a person with the mouse and the keyboard.
class IncorporationByHand : public IncorporationTest {
 protected:
  void open() {
    start();
    form_.reset();
    dm_.reset();
    gui::registerSettingsViews(qt);
    gui::registerVerificationView(qt);
    app_ = std::make_unique<app::Application>(qt, app::Installation{folder, "incorpora"});
    dm_ = std::make_unique<app::TDM>(*app_);
    dm_->DataModuleCreate();
    main_ = gui::CreateMainForm(app::Mode::Incorporation, *dm_, qt);
    window = static_cast<gui::IncorporationWindow*>(main_.window.get());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  void TearDown() override {
    EXPECT_TRUE(person.done()) << "a window the test waited for did not open";
    EXPECT_EQ(person.unexpected, Lines{});
    main_ = {};
    dm_.reset();
    app_.reset();
    IncorporationTest::TearDown();
  }
  QString folderText() const { return QString::fromStdString(fileSetFolder()); }
  // The verification screen as it opens: its report first, closed with Esc, then the screen.
  void closesTheVerification(const std::string& screenshot = {}) {
    person.in<QPrintPreviewDialog>(
        [](QPrintPreviewDialog& preview) { Press(&preview, Qt::Key_Escape); });
    person.in<gui::VerificationWindow>([screenshot](gui::VerificationWindow& screen) {
      if (!screenshot.empty()) Screenshot(&screen, screenshot);
      Click(screen.BitBtn1);
    });
  }
  int incorporatedMonth() {
    auto row = db_->queryOne(
        "SELECT MAX(EXTRACT(MONTH FROM D.DATAE)) FROM DESPES D JOIN DESDIS F ON F.FICHA = D.FICHA "
        "WHERE F.EMPRESA = (SELECT EMPRESA FROM CONFIG WHERE CODLO = ?) AND D.VADEM <> 0",
        {codlo});
    return row && !(*row)[0].isNull() ? static_cast<int>((*row)[0].asInt()) : 0;
  }

  gui::QtUi qt;
  std::unique_ptr<app::Application> app_;
  gui::MainForm main_;
  gui::IncorporationWindow* window = nullptr;
  Person person;
};

const std::string kConfirmFebruary =
    "[Confirma a incorporação?] Será incorporado o montante acumulado até o mes de "
    "\"Fevereiro\"! Deseja continuar?";

// The month picked from the open list stays picked when the list closes and the focus comes
// back to it.
TEST_F(IncorporationByHand, AMonthPickedWithTheMouseReachesTheConfirmation) {
  open();
  TypeInto(window->ComboBox1, folderText());
  PickWithTheMouse(window->combomes, QString::fromUtf8("Fevereiro"));
  EXPECT_EQ(window->combomes->currentText().toStdString(), "Fevereiro");
  person.answers("Fevereiro", "Não");
  person.answers("ainda não foi incorporado", "OK");
  closesTheVerification();
  Click(window->BtnGerar);
  ASSERT_FALSE(person.boxes.empty());
  EXPECT_EQ(person.boxes.front(), kConfirmFebruary);
  EXPECT_EQ(incorporatedMonth(), 0);
}

// Picked with the arrow keys and by typing its first letter on the closed list; leaving the
// list and coming back rebuilds it and keeps the month.
TEST_F(IncorporationByHand, AMonthPickedWithTheKeyboardStaysWhenTheFocusComesBack) {
  open();
  TypeInto(window->ComboBox1, folderText());
  Press(window->ComboBox1, Qt::Key_Tab);  // the folder's chooser
  Press(window->ComboBox1Button, Qt::Key_Tab);
  ASSERT_TRUE(window->combomes->hasFocus());
  EXPECT_EQ(window->combomes->count(), 3);
  Press(window->combomes, Qt::Key_Down);
  Press(window->combomes, Qt::Key_Down);
  EXPECT_EQ(window->combomes->currentText().toStdString(), "Fevereiro");
  Press(window->combomes, Qt::Key_Backtab);
  Press(window->ComboBox1Button, Qt::Key_Tab);
  ASSERT_TRUE(window->combomes->hasFocus());
  EXPECT_EQ(window->combomes->currentText().toStdString(), "Fevereiro");
  QTest::keyClicks(window->combomes, "M");
  EXPECT_EQ(window->combomes->currentText().toStdString(), "Março");

  person.answers("O mês 3 ainda não foi incorporado", "OK");
  closesTheVerification("verificacao-sem-incorporacao.png");
  Click(window->BitBtn1);  // Ver Situação
  EXPECT_EQ(verificationsOpened.size(), 0u);
}

}  // namespace
}  // namespace incorpora::testing
