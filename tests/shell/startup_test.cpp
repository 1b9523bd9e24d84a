/*
 * Builds the data module from an installation fixture with a written settings file and created
 * Firebird databases, then checks the boxes shown, whether the application was terminated, and the
 * module's connections. A yearly database that cannot be opened ends the program with a database
 * error box whose detail carries the server's own text. A connection failure box follows in most
 * of these cases. A missing chart-of-accounts database is reported but leaves the program running
 * on its main connection. The last fixture test covers reconnecting after the server drops the
 * main attachment, and a plain test checks how the command line picks a mode.
 */
#include "app/startup.h"

#include <fstream>
#include <functional>

#include "app/tdm.h"
#include "common/apply_and_commit.h"
#include "common/revenue_codes.h"
#include "pcasp/ipcasp.h"
#include "platform/db/error.h"
#include "support/installation_fixture.h"

namespace incorpora::testing {
namespace {

using ui::Icon;

// Expected database error box; the owner defaults to the application, and only the missing-library
// box passes Owner::none().
ui::Message databaseErrorBox(std::string text, ui::Owner owner = ui::Owner::application()) {
  ui::Message m;
  m.text = std::move(text);
  m.caption = "Erro na Base de Dados";
  m.icon = Icon::Error;
  m.owner = std::move(owner);
  return m;
}

// The box as shown, less Firebird's detail (its text is Firebird's own).
ui::Message withoutDetail(ui::Message m) {
  m.detail.clear();
  return m;
}

// Matched by caption and prefix only, since the rest of its text carries the error itself.
bool isConnectFailureBox(const ui::Message& m) {
  return m.caption == "Atenção" && m.text.starts_with("O seguinte erro ocorreu...\rErro:");
}

class StartupTest : public InstallationTest {
 protected:
  // Each call builds a new module; start-up failures surface through the scripted UI and
  // application state, not as exceptions.
  std::unique_ptr<app::TDM> start() { return app::CreateDataModule(application()); }
};

TEST_F(StartupTest, ConnectsReadsTheClientAndBuildsThePcaspRules) {
  writeIni(standardIni());
  createYearlyDatabase("TO");
  createChartDatabase();
  auto dm = start();
  EXPECT_TRUE(ui.messages().empty()) << ui.lines().front();
  EXPECT_FALSE(application().Terminated());
  EXPECT_TRUE(dm->Conexao.Connected());
  // The chart database is closed again once PCASP_OBJ has been built from it.
  EXPECT_FALSE(dm->plano.Connected());
  EXPECT_EQ(dm->ClientText("MEXER"), "2018");
  EXPECT_EQ(dm->ClientText("End_CGC"), "Rua A, 1     -     CNPJ:12.345.678/0001-90");
  EXPECT_EQ(dm->ClientText("Ano"), "Orçamento Programa     -     Exercício de  2018");
  ASSERT_NE(dm->PCASP_OBJ, nullptr);
  EXPECT_EQ(dm->PCASP_OBJ->UF_PLANO(), "TO");
  // With state "TO" and year 2018 the old revenue codes apply; the test with state "SP" and year
  // "20185" expects the new ones.
  EXPECT_FALSE(UsesNewRevenueCodes(dm->PCASP_OBJ.get()));
  EXPECT_NE(application().exceptionHandler(), nullptr);
}

TEST_F(StartupTest, TheSharedDatasetsReadAndWriteThroughTheMainConnection) {
  writeIni(standardIni());
  auto db = createYearlyDatabase();
  createChartDatabase();
  auto dm = start();
  EXPECT_EQ(dm->OpenCdscliente().value("MEXER").asText(), "2018");
  dataset::Dataset& ent = dm->OpenCdsEnt(2);
  ASSERT_EQ(ent.recordCount(), 1);
  EXPECT_EQ(ent.value("NOME").asText(), "CAMARA");
  ent.edit();
  ent.setValue("TRAVA", text::Date{2018, 4, 30});
  ApplyAndCommit(ent);
  EXPECT_EQ(db->queryOne("SELECT TRAVA FROM TABEMPRESA WHERE EMPRESA = 2")->values()[0].asText(),
            "2018-04-30");
  EXPECT_EQ(dm->OpenCDSAUX("SELECT COUNT(*) FROM TABEMPRESA").value(0).asInt(), 2);
}

TEST_F(StartupTest, TheYearsFolderTakesTheWholeYearAndTheFileItsFirstFourCharacters) {
  // Year "20185" names folder ARQ20185 while the file takes only the first four characters, so the
  // yearly file is looked up inside that folder.
  writeIni(standardIni("20185"));
  createYearlyDatabase("SP", "20185");
  createChartDatabase();
  auto dm = start();
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_TRUE(dm->Conexao.Connected());
  EXPECT_TRUE(UsesNewRevenueCodes(dm->PCASP_OBJ.get()));
}

TEST_F(StartupTest, WithoutTheSettingsFileTheDefaultYearsDatabaseIsNotFound) {
  // No settings file is written, so the default year 2015 is looked up and the operating system's
  // error text ends up in the box's detail.
  auto dm = start();
  auto shown = ui.messages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(withoutDetail(shown[0]),
            databaseErrorBox("Base de Dados do sistema não encontrada VELU2015.FDB!!! O "
                             "Sistema será finalizado."));
  EXPECT_NE(shown[0].detail.find("No such file or directory"), std::string::npos)
      << shown[0].detail;
  EXPECT_TRUE(isConnectFailureBox(shown[1])) << shown[1].text;
  EXPECT_TRUE(application().Terminated());
  EXPECT_FALSE(dm->Conexao.Connected());
  EXPECT_EQ(dm->PCASP_OBJ, nullptr);
}

TEST_F(StartupTest, AnUnreachableDatabaseEndsTheProgram) {
  writeIni(standardIni("2019"));
  // The settings ask for 2019 while only the 2018 database exists.
  createYearlyDatabase("SP", "2018");
  auto dm = start();
  auto shown = ui.messages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(withoutDetail(shown[0]),
            databaseErrorBox("Base de Dados do sistema não encontrada VELU2019.FDB!!! O "
                             "Sistema será finalizado."));
  EXPECT_TRUE(application().Terminated());
}

TEST_F(StartupTest, ADatabaseThatDoesNotOpenGetsFirebirdsCauseAsTheBoxsDetail) {
  // One case overwrites the file with 32768 'x' bytes, the other truncates it to three 8192-byte
  // blocks; for the truncated file the detail is only expected to name the file.
  struct Case {
    std::string what;
    std::function<void(const std::filesystem::path&)> spoil;
    std::string cause;
  } cases[] = {
      {"not a database",
       [](const std::filesystem::path& file) { std::ofstream(file) << std::string(32768, 'x'); },
       "is not a valid database"},
      {"cut short",
       [](const std::filesystem::path& file) { std::filesystem::resize_file(file, 3 * 8192); },
       "VELU2018.FDB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // TearDown then SetUp give each case a fresh installation, since the previous case leaves a
    // spoiled file and a terminated application behind.
    TearDown();
    SetUp();
    writeIni(standardIni());
    // The returned connection is released before the file is spoiled.
    createYearlyDatabase().reset();
    createChartDatabase();
    c.spoil(yearlyDatabaseFile());
    auto dm = start();
    auto shown = ui.messages();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(withoutDetail(shown[0]),
              databaseErrorBox("Base de Dados do sistema não encontrada VELU2018.FDB!!! O "
                               "Sistema será finalizado."));
    EXPECT_NE(shown[0].detail.find(c.cause), std::string::npos) << shown[0].detail;
    EXPECT_TRUE(application().Terminated());
  }
}

TEST_F(StartupTest, AMissingClientRecordIsADatabaseErrorOfStartUp) {
  writeIni(standardIni());
  // With every CADCLI row deleted, exactly one box naming the table is shown and PCASP_OBJ is
  // never built.
  createYearlyDatabase()->execute("DELETE FROM CADCLI");
  createChartDatabase();
  auto dm = start();
  ASSERT_EQ(ui.messages().size(), 1u) << ui.lines().back();
  EXPECT_NE(ui.messages()[0].text.find("CADCLI"), std::string::npos) << ui.lines()[0];
  EXPECT_EQ(dm->PCASP_OBJ, nullptr);
}

TEST_F(StartupTest, AMissingClientLibraryIsNamed) {
  // The DLL key names a library that does not exist, so the client library cannot be loaded.
  writeIni("ano=2018\nCaminho_Base_Dados=" + dataFolder() + "\nDLL=libnaoexiste.so\n");
  createYearlyDatabase();
  auto dm = start();
  auto shown = ui.messages();
  ASSERT_GE(shown.size(), 2u);
  // The library box has no owner and is compared whole, detail included; the yearly database box
  // still follows it.
  EXPECT_EQ(shown[0],
            databaseErrorBox("Um arquivo DLL necessário para o correto funcionamento do sistema "
                             "não foi encontrado (libnaoexiste.so) !!! \r\rSOLUÇÃO:\rFaça "
                             "atualização do sistema utilizando o atualizador automático e marque "
                             "a opção \"Biblioteca para Conexão (II)\" .\r\rO Sistema será "
                             "finalizado.",
                             ui::Owner::none()));
  EXPECT_EQ(withoutDetail(shown[1]),
            databaseErrorBox("Base de Dados do sistema não encontrada VELU2018.FDB!!! O "
                             "Sistema será finalizado."));
  EXPECT_TRUE(application().Terminated());
}

TEST_F(StartupTest, AMissingChartOfAccountsIsReportedButDoesNotEndTheProgram) {
  writeIni(standardIni());
  createYearlyDatabase();
  auto dm = start();
  auto shown = ui.messages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], databaseErrorBox("Base de Dados com o plano de contas AUDESP não encontrada "
                                       "TCE_PCASP.FDB!!! O Sistema será finalizado."));
  EXPECT_TRUE(isConnectFailureBox(shown[1])) << shown[1].text;
  // The program keeps running on the main connection without PCASP_OBJ, and UsesNewRevenueCodes
  // then throws on the null object.
  EXPECT_FALSE(application().Terminated());
  EXPECT_TRUE(dm->Conexao.Connected());
  EXPECT_EQ(dm->PCASP_OBJ, nullptr);
  EXPECT_THROW(UsesNewRevenueCodes(dm->PCASP_OBJ.get()), std::runtime_error);
}

TEST_F(StartupTest, ALostServerReconnectsTheMainConnection) {
  writeIni(standardIni());
  createYearlyDatabase();
  createChartDatabase();
  auto dm = start();
  // CURRENT_CONNECTION identifies the attachment, so comparing it before and after shows whether a
  // new attachment was made.
  const char* attachment = "SELECT CURRENT_CONNECTION FROM RDB$DATABASE";
  std::int64_t before = dm->qrAtualiza.OpenOne(attachment)->values()[0].asInt();
  db::Connection other(clientLibrary(), embedded(yearlyDatabaseFile()));
  // A second connection deletes the main attachment from the monitoring table, which cuts it off
  // at the server.
  other.execute("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?", {before});
  std::exception_ptr lost;
  try {
    dm->qrAtualiza.OpenOne(attachment);
  } catch (...) {
    lost = std::current_exception();
  }
  ASSERT_TRUE(lost);
  // The handler installed at start-up shows one connection failure box and reconnects Conexao.
  application().HandleException(lost);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_TRUE(ui.messages()[0].text.starts_with("FALHA DE CONEXÃO. TENTE NOVAMENTE!!"))
      << ui.messages()[0].text;
  EXPECT_TRUE(dm->Conexao.Connected());
  EXPECT_NE(dm->qrAtualiza.OpenOne(attachment)->values()[0].asInt(), before);
}

TEST(ModeFromParameters, OnlyAnExactThirdParameterChoosesAMode) {
  using app::Mode;
  using P = std::vector<std::string>;
  // Only the third parameter counts: exactly "1" chooses Generator, exactly "2" Incorporation, and
  // later parameters are ignored.
  EXPECT_EQ(app::ModeFromParameters(P{"a", "b", "1"}), Mode::Generator);
  EXPECT_EQ(app::ModeFromParameters(P{"", "", "2"}), Mode::Incorporation);
  EXPECT_EQ(app::ModeFromParameters(P{"a", "b", "2", "x"}), Mode::Incorporation);
  // Fewer than three parameters, a leading blank, a leading zero, another digit and an empty third
  // parameter all give no mode.
  for (const P& wrong : {P{}, P{"2"}, P{"a", "2"}, P{"a", "b", " 1"}, P{"a", "b", "01"},
                         P{"a", "b", "3"}, P{"a", "b", ""}}) {
    EXPECT_EQ(app::ModeFromParameters(wrong), std::nullopt);
  }
}

}  // namespace
}  // namespace incorpora::testing
