/*
 * Gives each test its own installation folder and settings, and puts the suite's databases where
 * that installation's settings point. SetUp picks numbered folders under the scratch directory and
 * points XDG_CONFIG_HOME at a fresh settings folder. The path helpers derive the INI, yearly
 * database and chart locations from that folder. The create and use methods build a database
 * elsewhere and move its file into place through moveTo. application() builds the application on
 * its first call, so whatever the test writes before then is in place when it is built.
 */
#include "support/installation_fixture.h"

#include <cstdlib>
#include <fstream>

#include "support/accounting_database.h"

namespace incorpora::testing {

namespace fs = std::filesystem;

namespace {

// Moves a fresh database to where the installation's settings point.
std::unique_ptr<db::Connection> moveTo(std::unique_ptr<db::Connection> fresh,
                                       const fs::path& file) {
  // The path is read before the fresh connection is released, and the connection is released
  // before the rename, so nothing from it still uses the file while it moves.
  fs::path made = fresh->database();
  fresh.reset();
  fs::create_directories(file.parent_path());
  fs::rename(made, file);
  // The returned connection is a new embedded one, opened through the client library on the moved
  // file.
  return std::make_unique<db::Connection>(clientLibrary(), embedded(file));
}

}  // namespace

void InstallationTest::SetUp() {
  app_.reset();  // a test that starts over (TearDown, SetUp) gets one for its new folder
  // The counter is shared by every test in the process, so each SetUp gets distinct names: the
  // third SetUp gives instalacao-3 and config-3.
  static int count = 0;
  folder = scratchDir() / ("instalacao-" + std::to_string(++count));
  personalConfig = scratchDir() / ("config-" + std::to_string(count));
  fs::create_directories(folder);
  // With APPDATA gone and XDG_CONFIG_HOME fresh, personal settings can only come from this test's
  // folder; TearDown restores only XDG_CONFIG_HOME, so APPDATA stays unset.
  unsetenv("APPDATA");
  setenv("XDG_CONFIG_HOME", personalConfig.c_str(), 1);
}

void InstallationTest::TearDown() { unsetenv("XDG_CONFIG_HOME"); }

std::string InstallationTest::dataFolder() const {
  return (folder / "VELU_8" / "CIDADES" / "X").string() + "/";
}

fs::path InstallationTest::yearlyDatabaseFile(const std::string& year) const {
  // For "2018" this is dataFolder()/ARQ2018/VELU2018.FDB; the folder takes the whole year string
  // and the file only its first four characters.
  return fs::path(dataFolder()) / ("ARQ" + year) / ("VELU" + year.substr(0, 4) + ".FDB");
}

fs::path InstallationTest::chartDatabaseFile() const {
  return folder / "VELU_8" / "TABDEF" / "TCE_PCASP.FDB";
}

void InstallationTest::writeIni(const std::string& lines) const {
  // Each call rewrites the whole file: the section header ends in CRLF, while the given lines are
  // written as they are.
  std::ofstream(folder / "VELU.INI") << "[VELU]\r\n" << lines;
}

std::string InstallationTest::standardIni(const std::string& year) const {
  return "ano=" + year + "\nCaminho_Base_Dados=" + dataFolder() + "\nDLL=" + clientLibrary() + "\n";
}

std::unique_ptr<db::Connection> InstallationTest::createYearlyDatabase(const std::string& state,
                                                                       const std::string& year) {
  auto db = moveTo(freshAccountingDatabase(), yearlyDatabaseFile(year));
  // Company 2 is the one BookMonth books for by default.
  db->execute("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (1, 'PREFEITURA')");
  db->execute("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (2, 'CAMARA')");
  db->execute(
      "INSERT INTO CADCLI (EMPRESA, MEXER, EST, CID, ENDERE, CGC, CLNT1, PREN) "
      "VALUES (1, ?, ?, 'Cidade', 'Rua A, 1', '12.345.678/0001-90', 'Prefeitura', 'Prefeito')",
      {year.substr(0, 4), state});
  return db;
}

std::unique_ptr<db::Connection> InstallationTest::useYearlyDatabase(
    std::unique_ptr<db::Connection> fresh, const std::string& year) {
  return moveTo(std::move(fresh), yearlyDatabaseFile(year));
}

std::unique_ptr<db::Connection> InstallationTest::createChartDatabase() {
  return moveTo(freshChartDatabase(), chartDatabaseFile());
}

app::Application& InstallationTest::application() {
  // One application per SetUp: it is reused until SetUp resets app_.
  if (!app_) app_ = std::make_unique<app::Application>(ui, app::Installation{folder, "incorpora"});
  return *app_;
}

}  // namespace incorpora::testing
