#include "scenario/installation.h"

#include <fstream>

#include "scenario/build.h"

namespace incorpora::scenario {
namespace {

namespace fs = std::filesystem;

Installation installationIn(const fs::path& folder, int year) {
  std::string y = std::to_string(year);
  return {folder, folder / "VELU.INI", folder / ("ARQ" + y) / ("VELU" + y + ".FDB"),
          folder / "TABDEF" / "TCE_PCASP.FDB"};
}

void writeSettings(const Installation& installation, int year, const std::string& clientLibrary) {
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
  ScenarioFiles files{demo.entity.yearlyDatabase, demo.cityHall.yearlyDatabase, demo.entity.chart};
  demo.rows = buildScenario(scenario, files, clientLibrary);
  fs::create_directories(demo.cityHall.chart.parent_path());
  fs::copy_file(demo.entity.chart, demo.cityHall.chart, fs::copy_options::overwrite_existing);
  for (const Installation* installation : {&demo.entity, &demo.cityHall}) {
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
