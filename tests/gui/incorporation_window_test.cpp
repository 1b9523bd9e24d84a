/*
 * Drives the incorporation window over a started incorporation form, with no person involved. It
 * checks the fixed texts, bar labels and button captions, that the situation button calls the
 * form's hook, and that a run fills the month list and finishes. The month list is filled by
 * sending a focus-in event after the folder is set, which is why each test sends one before
 * picking a month. The second test closes the window from the ui's event-processing callback while
 * the run is going. It then checks that the cancel question was asked and that the window ends up
 * closed.
 */
#include <QApplication>
#include <QFocusEvent>
#include <QPixmap>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "gui/incorporation_window.h"
#include "incorporation/incorporation_fixture.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;

// Where screenshots go: INCORPORA_SCREENSHOTS when set, to be looked at.
fs::path screenshot(const std::string& name) {
  const char* dir = std::getenv("INCORPORA_SCREENSHOTS");
  // An empty variable counts as unset, so the scratch folder is used instead.
  fs::path folder = dir && *dir ? fs::path(dir) : scratchDir();
  fs::create_directories(folder);
  return folder / name;
}

class IncorporationWindowTest : public IncorporationTest {};

TEST_F(IncorporationWindowTest, TheWindowShowsEveryControlAndDrivesARun) {
  start();
  gui::IncorporationWindow window(*form_);
  window.show();
  EXPECT_EQ(window.windowTitle().toStdString(), form_->Caption);
  EXPECT_EQ(window.Memo2->toPlainText().toStdString(),
            "Essa opção possibilita que as informações de Entidades Externas \nsejam  incorporadas "
            "  automaticamente  através do  Arquivo de\nincorporação que foi gerado na Entidade.");
  // There are five progress bars, each paired with the label at the same index in the list below.
  ASSERT_EQ(window.bars.size(), 5u);
  const char* labels[] = {
      "DOTAÇÃO . . :", "ORÇAMENTARIA:", "EXTRA . . . :", "RESTOS  . . :", "MOV CONTABIL:"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(window.barLabels[i]->text().toStdString(), labels[i]);
  EXPECT_EQ(window.chdiario->toolTip().toStdString(), "Apenas movimento contábil");
  EXPECT_FALSE(window.Status->isVisible());
  EXPECT_EQ(window.BitBtn1->text().toStdString(), "&Ver Situação");
  EXPECT_EQ(window.btnconfig->text().toStdString(), "Configurar");
  EXPECT_EQ(window.SpeedButton1->text().toStdString(), "Dúvidas?");
  EXPECT_EQ(window.Button1->text().toStdString(), "Desincorporar");
  EXPECT_EQ(window.BtnGerar->text().toStdString(), "&Incorporar");
  EXPECT_EQ(window.BtnCancelar->text().toStdString(), "&Cancelar");
  EXPECT_EQ(window.btnsituacao->text().toStdString(), "Situação das &Entidades");
  int situations = 0;
  // The hook is replaced so that it counts calls instead of showing the report.
  form_->ShowEntitiesSituation = [&] { ++situations; };
  window.btnsituacao->click();
  EXPECT_EQ(situations, 1);
  window.grab().save(QString::fromStdString(screenshot("incorporacao-inicio.png").string()));

  window.ComboBox1->setText(QString::fromStdString(fileSetFolder()));
  QFocusEvent enter(QEvent::FocusIn);
  QApplication::sendEvent(window.combomes, &enter);
  // After the focus-in, the list holds the three months of the file set, so index 2 is Março.
  ASSERT_EQ(window.combomes->count(), 3);
  EXPECT_EQ(window.combomes->itemText(2).toStdString(), "Março");
  window.combomes->setCurrentIndex(2);
  // The ui is swapped in just before the click so the run's confirmation is answered sim.
  ui = ui::ScriptedUi({"sim"});
  window.BtnGerar->click();
  EXPECT_EQ(ui.messages().back().text, "FIM DA INCORPORAÇÃO DO MES DE \"Março\".");
  EXPECT_EQ(window.BtnCancelar->text().toStdString(), "Fechar");
  EXPECT_TRUE(window.BtnGerar->isEnabled());
  // Bar 1, the one labelled ORÇAMENTARIA, is expected to be full when the run ends.
  EXPECT_EQ(window.bars[1]->value(), window.bars[1]->maximum());
  window.grab().save(QString::fromStdString(screenshot("incorporacao-fim.png").string()));
}

// During a run the settings and the journal-only box are off, and closing the window is a
// cancel request that the run's next row asks about; Yes ends the run and closes the window.
TEST_F(IncorporationWindowTest, ClosingDuringARunAsksTheCancelQuestion) {
  start();
  gui::IncorporationWindow window(*form_);
  window.show();
  window.ComboBox1->setText(QString::fromStdString(fileSetFolder()));
  QFocusEvent enter(QEvent::FocusIn);
  QApplication::sendEvent(window.combomes, &enter);
  window.combomes->setCurrentIndex(0);
  // The first sim answers the run's confirmation and the second confirms the cancel question
  // raised by closing the window.
  ui = ui::ScriptedUi({"sim", "sim"});
  bool closedDuringRun = false;
  bool stayedOpen = false;
  // Runs whenever the run processes events. It acts only once and only while the form reports
  // Running, and it records whether the window was still visible right after close.
  ui.onProcessEvents([&](int) {
    if (!form_->Running() || closedDuringRun) return;
    EXPECT_FALSE(window.btnconfig->isEnabled());
    EXPECT_FALSE(window.chdiario->isEnabled());
    closedDuringRun = true;
    window.close();
    stayedOpen = window.isVisible();
  });
  window.BtnGerar->click();
  ASSERT_TRUE(closedDuringRun);
  EXPECT_TRUE(stayedOpen);
  std::vector<std::string> texts;
  for (const auto& m : ui.messages()) texts.push_back(m.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Cancelar incorporação?"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Incorporação cancelada pelo usuário!"),
            texts.end());
  // Once the cancel is confirmed the run ends and the window is really closed.
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace incorpora::testing
