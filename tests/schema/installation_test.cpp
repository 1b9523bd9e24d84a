/*
 * Builds a small demo installation and checks that each of its two folders has a settings file, a
 * yearly database and a chart-of-accounts database in the expected places. The test then opens
 * both databases to confirm they hold data. The settings text is compared byte for byte, CRLF line
 * ends included. The entity's yearly database must belong to company 2 and the city hall's to
 * company 1.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "scenario/installation.h"
#include "support/test_database.h"

namespace incorpora::testing {
namespace {

std::string contents(const std::filesystem::path& file) {
  // Binary mode keeps the CRLF pairs, so the comparison below sees the file's exact bytes.
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each folder's settings lead, by the rules the program applies without a server, to its own
// yearly database and to a chart-of-accounts database.
TEST(DemoInstallation, EachFolderHoldsItsSettingsYearlyDatabaseAndChart) {
  // The 2 here matches the company number expected for the entity below.
  auto scenario = scenario::describeScenario({2, scenario::ScenarioSize::Tiny});
  auto demo = scenario::createDemoInstallation(scratchDir() / "demo", scenario, clientLibrary());
  const std::pair<const scenario::Installation*, int> cases[] = {{&demo.entity, 2},
                                                                 {&demo.cityHall, 1}};
  for (const auto& [installation, company] : cases) {
    std::string folder = installation->folder.string() + "/";
    std::string ini = contents(installation->settings);
    // Servidor is empty, and both database paths below are built from Caminho_Base_Dados.
    EXPECT_EQ(ini, "[VELU]\r\nano=2018\r\nServidor=\r\nCaminho_Base_Dados=" + folder +
                       "\r\nDLL=" + clientLibrary() + "\r\n");
    EXPECT_EQ(installation->yearlyDatabase, folder + "ARQ2018/VELU2018.FDB");
    EXPECT_EQ(installation->chart, folder + "TABDEF/TCE_PCASP.FDB");
    db::Connection yearly(clientLibrary(), embedded(installation->yearlyDatabase));
    EXPECT_EQ((*yearly.queryOne("SELECT EMPRESA FROM CADCLI"))[0].asInt(), company);
    db::Connection chart(clientLibrary(), embedded(installation->chart));
    EXPECT_TRUE(chart.queryOne("SELECT 1 FROM ESTADOS_PCASP WHERE UF = 'SP'"));
  }
  EXPECT_GT(demo.rows, 0);
}

}  // namespace
}  // namespace incorpora::testing
