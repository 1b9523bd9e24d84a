/*
 * Checks that the Qt window over the file generator form mirrors the form and drives it. Each test
 * first builds a fresh installation with a yearly entity database, a chart database and a standard
 * ini file, then creates the data module. It then wraps a form in a window and clicks the generate
 * button. The first test checks the controls before and after a run that writes the month's XML
 * file. The second records the progress bar's value and maximum at every change while the run goes
 * on.
 */
#include <QPixmap>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/tdm.h"
#include "gui/generator_window.h"
#include "support/entity_database.h"
#include "support/installation_fixture.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;

class GeneratorWindowTest : public InstallationTest {
 protected:
  void SetUp() override {
    InstallationTest::SetUp();
    // The order matters: the databases and ini must exist before DataModuleCreate reads them.
    useYearlyDatabase(freshEntityDatabase());
    createChartDatabase();
    writeIni(standardIni());
    dm_ = std::make_unique<app::TDM>(application());
    dm_->DataModuleCreate();
  }
  void TearDown() override {
    dm_.reset();
    InstallationTest::TearDown();
  }
  std::unique_ptr<app::TDM> dm_;
};

TEST_F(GeneratorWindowTest, TheWindowDrivesARun) {
  // The scripted answers are set before the form is built, because the form is constructed with
  // this ui.
  ui = ui::ScriptedUi({"nao"});
  generator::TFrmGeraArquivo form(*dm_, ui);
  gui::GeneratorWindow window(form);
  window.show();
  EXPECT_EQ(window.windowTitle().toStdString(), form.Caption);
  EXPECT_EQ(window.combomes->count(), 12);
  EXPECT_FALSE(window.cmbentidade->isVisible());
  EXPECT_EQ(window.ComboBox1->text(), "");

  fs::path out = folder / "saida";
  fs::create_directories(out);
  // Index 1 is the second month in the list, which is why the written file name ends in 02.
  window.combomes->setCurrentIndex(1);
  // The folder is given with a trailing slash, so the file name can be appended straight to it.
  window.ComboBox1->setText(QString::fromStdString(out.string() + "/"));
  window.btngerar->click();

  EXPECT_TRUE(fs::exists(out / "INCORPA_DIARIO_02.XML"));
  EXPECT_FALSE(window.btngerar->isEnabled());
  EXPECT_EQ(window.btncancelar->text(), "Fechar");
  EXPECT_EQ(window.Bar1->value(), 2);
  EXPECT_EQ(window.Bar1->maximum(), 2);
  window.grab().save(QString::fromStdString((scratchDir() / "generator.png").string()));
}

TEST_F(GeneratorWindowTest, TheProgressBarMovesBetweenMonths) {
  ui = ui::ScriptedUi({"nao"});
  generator::TFrmGeraArquivo form(*dm_, ui);
  gui::GeneratorWindow window(form);
  window.show();
  fs::path out = folder / "saida";
  fs::create_directories(out);
  window.combomes->setCurrentIndex(2);
  window.ComboBox1->setText(QString::fromStdString(out.string() + "/"));
  std::vector<std::pair<int, int>> shown;  // value and maximum, while the run goes on
  QObject::connect(window.Bar1, &QProgressBar::valueChanged, [&](int value) {
    shown.emplace_back(value, window.Bar1->maximum());
    if (value == 1) {
      const char* keep = std::getenv("INCORPORA_SCREENSHOTS");
      fs::path folder = keep ? fs::path(keep) : scratchDir();
      window.grab().save(QString::fromStdString((folder / "generator-mid-run.png").string()));
    }
  });
  window.btngerar->click();
  // With index 2 the bar's maximum is 3 and it steps once per month, giving 1, 2 and 3 of 3. Index
  // 1 in the first test ended at 2 of 2.
  EXPECT_EQ(shown, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
}

}  // namespace
}  // namespace incorpora::testing
