#include <QPixmap>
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
  window.combomes->setCurrentIndex(1);
  window.ComboBox1->setText(QString::fromStdString(out.string() + "/"));
  window.btngerar->click();

  EXPECT_TRUE(fs::exists(out / "INCORPA_DIARIO_02.XML"));
  EXPECT_FALSE(window.btngerar->isEnabled());
  EXPECT_EQ(window.btncancelar->text(), "Fechar");
  EXPECT_EQ(window.Bar1->value(), 2);
  EXPECT_EQ(window.Bar1->maximum(), 2);
  window.grab().save(QString::fromStdString((scratchDir() / "generator.png").string()));
}

}  // namespace
}  // namespace incorpora::testing
