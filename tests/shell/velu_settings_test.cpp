/*
 * Checks how VeluSettings turns the settings file into database locations, which copy of that file
 * it reads, and whether a database can be opened. It also checks the pure helpers for the
 * installation root, the connection target and the client library name. Several fixture tests
 * rewrite the installation's settings file between calls on one VeluSettings. Lookups then follow
 * the file as it is at call time, except while a personal copy is in use.
 */
#include "app/velu_settings.h"

#include <fstream>

#include "support/installation_fixture.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;
using app::VeluSettings;

class VeluSettingsTest : public InstallationTest {};

// One settings file and the two paths expected from it.
struct PathCase {
  std::string ini;
  std::string yearly;  // ResolveDatabasePath("B")
  std::string chart;   // ResolveDatabasePath("TB")
};

TEST_F(VeluSettingsTest, ResolveDatabasePathBySettings) {
  // A server prefixes "server:"; only SO_Servidor "LINUX" with a server switches the separator to
  // "/". The chart lies under the installation root unless a server and Caminho_Base_Dados_TABDEF
  // are both set, in which case ServidorTABDEF and that folder are used, with a trailing separator
  // added. An empty file still yields "ARQ\" and "\TABDEF\".
  const PathCase cases[] = {
      {"Servidor=srv\nano=2018\nCaminho_Base_Dados=C:\\VELU_8\\CIDADES\\X\\\n",
       "srv:C:\\VELU_8\\CIDADES\\X\\ARQ2018\\", "srv:C:\\VELU_8\\TABDEF\\"},
      {"Servidor=srv\nSO_Servidor=LINUX\nano=2018\nCaminho_Base_Dados=/velu_8/cidades/x/\n",
       "srv:/velu_8/cidades/x/ARQ2018/", "srv:/VELU_8/TABDEF/"},
      // Only the exact "LINUX" selects "/".
      {"Servidor=srv\nSO_Servidor=linux\nano=2018\nCaminho_Base_Dados=/dados/\n",
       "srv:/dados/ARQ2018\\", "srv:/dados/\\TABDEF\\"},
      {"Servidor=srv\nServidorTABDEF=tab\nano=2018\nCaminho_Base_Dados=C:\\B\\\n"
       "Caminho_Base_Dados_TABDEF=D:\\BASES\n",
       "srv:C:\\B\\ARQ2018\\", "tab:D:\\BASES\\TABDEF\\"},
      // Without a server the separator is "\" and the chart lies under the installation root.
      {"SO_Servidor=LINUX\nano=2018\nCaminho_Base_Dados=/srv/velu_8/cidades/x/\n"
       "Caminho_Base_Dados_TABDEF=/ignorado/\n",
       "/srv/velu_8/cidades/x/ARQ2018\\", "/srv/VELU_8\\TABDEF\\"},
      {"ano=20185\nCaminho_Base_Dados=C:\\DADOS\\\n", "C:\\DADOS\\ARQ20185\\",
       "C:\\DADOS\\TABDEF\\"},
      {"", "ARQ\\", "\\TABDEF\\"},
  };
  VeluSettings settings(application());
  for (const PathCase& c : cases) {
    writeIni(c.ini);
    EXPECT_EQ(settings.ResolveDatabasePath("B"), c.yearly) << c.ini;
    EXPECT_EQ(settings.ResolveDatabasePath("TB"), c.chart) << c.ini;
  }
}

// The match must be a whole path component, compared case-insensitively, and comes back as
// "VELU_8"; a path without one is returned unchanged.
TEST(InstallationRoot, StopsAfterTheFirstVelu8) {
  EXPECT_EQ(app::InstallationRoot("c:\\velu_8\\cidades\\x\\"), "c:\\VELU_8");
  EXPECT_EQ(app::InstallationRoot("/a/Velu_8x/velu_8/"), "/a/VELU_8");
  EXPECT_EQ(app::InstallationRoot("/dados/"), "/dados/");
  EXPECT_EQ(app::InstallationRoot(""), "");
}

TEST(ConnectionTarget, ServersKeepTheirPathLocalPathsGetThisPlatformsSeparators) {
  // A "host:" prefix keeps the path verbatim, but a colon that follows a slash does not count as
  // one, so backslashes after it are still converted.
  EXPECT_EQ(app::ConnectionTarget("srv:C:\\VELU_8\\ARQ2018\\VELU2018.FDB"),
            "srv:C:\\VELU_8\\ARQ2018\\VELU2018.FDB");
  EXPECT_EQ(app::ConnectionTarget("/srv/x/ARQ2018\\VELU2018.FDB"), "/srv/x/ARQ2018/VELU2018.FDB");
  EXPECT_EQ(app::ConnectionTarget("localhost:/srv/x.fdb"), "localhost:/srv/x.fdb");
  EXPECT_EQ(app::ConnectionTarget("127.0.0.1/3051:/srv/x.fdb"), "127.0.0.1/3051:/srv/x.fdb");
  EXPECT_EQ(app::ConnectionTarget("/srv/a:b/x.fdb"), "/srv/a:b/x.fdb");
  EXPECT_EQ(app::ConnectionTarget("srv/x:y\\x.fdb"), "srv/x:y/x.fdb");
}

TEST(ClientLibraryName, WindowsNamesMeanThisPlatformsClient) {
  // The shown Windows client names and an empty name map to this platform's Firebird client; a
  // path to a library is kept as given.
  EXPECT_EQ(app::ClientLibraryName("FBCLIENT.DLL"), "libfbclient.so.2");
  EXPECT_EQ(app::ClientLibraryName("fbclient.dll"), "libfbclient.so.2");
  EXPECT_EQ(app::ClientLibraryName(""), "libfbclient.so.2");
  EXPECT_EQ(app::ClientLibraryName("/opt/fb/lib/libfbclient.so"), "/opt/fb/lib/libfbclient.so");
}

TEST_F(VeluSettingsTest, WithoutTerminalServicesTheInstallationFolderIsUsed) {
  writeIni("TERMINAL_SERVICES=N\nano=2018\n");
  VeluSettings settings(application());
  // The folder comes back with a trailing "/".
  EXPECT_EQ(settings.LocateSettingsDir("VELU.INI"), folder.string() + "/");
  EXPECT_FALSE(fs::exists(personalConfig));
}

TEST_F(VeluSettingsTest, ThePersonalCopyIsMadeOnceAndNeverRefreshed) {
  fs::path appdata = personalConfig / "appdata";
  setenv("APPDATA", appdata.c_str(), 1);
  // The padded value " S " still selects the personal copy under the APPDATA folder.
  writeIni("TERMINAL_SERVICES= S \nano=2018\n");
  VeluSettings settings(application());
  std::string personal = (appdata / "Torvella" / "VELU_8").string() + "/";
  EXPECT_EQ(settings.LocateSettingsDir("VELU.INI"), personal);
  EXPECT_TRUE(fs::exists(personal + "VELU.INI"));
  EXPECT_EQ(settings.Read("ano"), "2018");

  writeIni("TERMINAL_SERVICES=S\nano=2019\n");
  // The personal copy was made at the first lookup, so the installation's later year is not seen.
  EXPECT_EQ(settings.Read("ano"), "2018");

  // TERMINAL_SERVICES itself is always read from the installation's copy.
  writeIni("TERMINAL_SERVICES=N\nano=2020\n");
  // Once the installation's copy says N, lookups return to that copy.
  EXPECT_EQ(settings.Read("ano"), "2020");
}

TEST_F(VeluSettingsTest, WithoutAppdataThePersonalFolderIsUnderTheConfigurationFolder) {
  writeIni("TERMINAL_SERVICES=S\n");
  VeluSettings settings(application());
  // Without APPDATA the personal folder is placed under personalConfig.
  EXPECT_EQ(settings.LocateSettingsDir("VELU.INI"),
            (personalConfig / "Torvella" / "VELU_8").string() + "/");
}

TEST_F(VeluSettingsTest, APersonalFolderThatCannotBeMadeFallsBackToTheInstallation) {
  fs::create_directories(personalConfig);
  std::ofstream(personalConfig / "arquivo") << "x";
  // APPDATA names a regular file, so the folders beneath it cannot be created.
  setenv("APPDATA", (personalConfig / "arquivo").c_str(), 1);
  writeIni("TERMINAL_SERVICES=S\n");
  VeluSettings settings(application());
  EXPECT_EQ(settings.LocateSettingsDir("VELU.INI"), folder.string() + "/");
}

TEST_F(VeluSettingsTest, EveryLookupInstallsTheExceptionHandlerExceptForTheServer) {
  VeluSettings settings(application());
  EXPECT_EQ(application().exceptionHandler(), nullptr);
  settings.LocateSettingsDir("VELU.INI");
  EXPECT_NE(application().exceptionHandler(), nullptr);

  // The name is padded with blanks and still marks the server, whose lookups install no handler.
  app::Application server(ui, app::Installation{folder, " Sirio_Servidor "});
  VeluSettings(server).LocateSettingsDir("VELU.INI");
  EXPECT_EQ(server.exceptionHandler(), nullptr);
}

TEST_F(VeluSettingsTest, DatabaseReachableOpensTheDatabaseOfTheKind) {
  writeIni(standardIni());
  VeluSettings settings(application());
  // In these calls kind "D" looks in the yearly folder and "TD" in the chart folder; nothing
  // exists yet, so the first call fails.
  EXPECT_FALSE(settings.DatabaseReachable("VELU2018.FDB", "D"));
  createYearlyDatabase();
  createChartDatabase();
  EXPECT_TRUE(settings.DatabaseReachable("VELU2018.FDB", "D"));
  EXPECT_TRUE(settings.DatabaseReachable("TCE_PCASP.FDB", "TD"));
  EXPECT_FALSE(settings.DatabaseReachable("VELU2019.FDB", "D"));
  writeIni(standardIni() + "Senha_Base_Dados=outra\n");
  // A different Senha_Base_Dados in the file still lets this database open.
  EXPECT_TRUE(settings.DatabaseReachable("VELU2018.FDB", "D"));
  writeIni("ano=2018\nCaminho_Base_Dados=" + dataFolder() + "\nDLL=libnaoexiste.so\n");
  // An unloadable client library makes the database unreachable, and none of these checks shows a
  // box.
  EXPECT_FALSE(settings.DatabaseReachable("VELU2018.FDB", "D"));
  EXPECT_TRUE(ui.messages().empty());
}

}  // namespace
}  // namespace incorpora::testing
