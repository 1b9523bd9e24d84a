#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/application.h"
#include "platform/ui/scripted_ui.h"
#include "support/test_database.h"
#include "support/ui_printers.h"

namespace incorpora::testing {

// An installation folder of its own per test: VELU.INI, the yearly database under
// VELU_8/CIDADES/X/ARQ{year}/ and the chart of accounts under VELU_8/TABDEF/. The person's
// settings folder (XDG_CONFIG_HOME) is a fresh one and APPDATA is unset.
class InstallationTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Caminho_Base_Dados, with its trailing "/".
  std::string dataFolder() const;
  std::filesystem::path yearlyDatabaseFile(const std::string& year = "2018") const;
  std::filesystem::path chartDatabaseFile() const;
  // VELU.INI of the installation folder: section VELU with these lines.
  void writeIni(const std::string& lines) const;
  // The lines of a working installation for that year.
  std::string standardIni(const std::string& year = "2018") const;

  // The suite's yearly database with one client (CADCLI) and two entities.
  std::unique_ptr<db::Connection> createYearlyDatabase(const std::string& state = "SP",
                                                       const std::string& year = "2018");
  // Puts a database made elsewhere where the settings look for the year's database.
  std::unique_ptr<db::Connection> useYearlyDatabase(std::unique_ptr<db::Connection> fresh,
                                                    const std::string& year = "2018");
  // The suite's chart of accounts with the states' profiles.
  std::unique_ptr<db::Connection> createChartDatabase();

  app::Application& application();

  std::filesystem::path folder;
  std::filesystem::path personalConfig;
  ui::ScriptedUi ui;

 private:
  // Freed by SetUp and with the fixture, after what a derived fixture holds on it: a data module
  // reaches back to its application when it is freed.
  std::unique_ptr<app::Application> app_;
};

}  // namespace incorpora::testing
