/*
 * Lays out and fills the demo's installation folders, each with a settings file, a yearly database
 * and a copy of the chart of accounts. `installationIn` derives the four paths of a folder for a
 * year. `createDemoInstallation` first builds every database and the entity's chart, and only then
 * copies that chart into the other folders and writes each folder's settings.
 * `createCityHallInstallation` does the same for the city hall alone.
 */
#include "scenario/installation.h"

#include <fstream>

#include "scenario/build.h"

namespace incorpora::scenario {
namespace {

namespace fs = std::filesystem;

// For year 2024 and folder F this gives F/VELU.INI, F/ARQ2024/VELU2024.FDB and
// F/TABDEF/TCE_PCASP.FDB.
Installation installationIn(const fs::path& folder, int year) {
  std::string y = std::to_string(year);
  return {folder, folder / "VELU.INI", folder / ("ARQ" + y) / ("VELU" + y + ".FDB"),
          folder / "TABDEF" / "TCE_PCASP.FDB"};
}

void writeSettings(const Installation& installation, int year, const std::string& clientLibrary) {
  // Binary mode keeps the explicit CRLF line ends untranslated on every platform.
  std::ofstream ini(installation.settings, std::ios::binary);
  ini << "[VELU]\r\nano=" << year
      << "\r\nServidor=\r\nCaminho_Base_Dados=" << installation.folder.string()
      << "/\r\nDLL=" << clientLibrary << "\r\n";
}

}  // namespace

DemoInstallation createDemoInstallation(const fs::path& dir, const Scenario& scenario,
                                        const std::string& clientLibrary) {
  const int year = scenario.options.year;
  DemoInstallation demo{installationIn(dir / "entidade", year),
                        installationIn(dir / "prefeitura", year)};
  // Only the entity's chart path is handed to the build, so that chart must exist before the
  // copying below.
  ScenarioFiles files{demo.entity.yearlyDatabase, demo.cityHall.yearlyDatabase, demo.entity.chart};
  demo.rows = buildScenario(scenario, files, clientLibrary);
  for (const Books& entity : scenario.furtherEntities) {
    demo.furtherEntities.push_back(
        installationIn(dir / ("entidade-" + std::to_string(entity.owner.code)), year));
    demo.rows += buildYearlyDatabase(scenario, entity, demo.furtherEntities.back().yearlyDatabase,
                                     clientLibrary);
  }
  std::vector<const Installation*> installations{&demo.entity, &demo.cityHall};
  for (const Installation& further : demo.furtherEntities) installations.push_back(&further);
  for (const Installation* installation : installations) {
    // The entity's chart is the copy source, so it is skipped. Its TABDEF folder is created first
    // because copy_file does not create parents, and overwriting replaces a chart left by a
    // previous demo.
    if (installation != &demo.entity) {
      fs::create_directories(installation->chart.parent_path());
      fs::copy_file(demo.entity.chart, installation->chart, fs::copy_options::overwrite_existing);
    }
    writeSettings(*installation, year, clientLibrary);
  }
  return demo;
}

Installation createCityHallInstallation(const fs::path& dir, const Scenario& scenario,
                                        const std::string& clientLibrary) {
  const int year = scenario.options.year;
  Installation cityHall = installationIn(dir / "prefeitura", year);
  buildCityHall(scenario, cityHall.yearlyDatabase, cityHall.chart, clientLibrary);
  writeSettings(cityHall, year, clientLibrary);
  return cityHall;
}

}  // namespace incorpora::scenario
