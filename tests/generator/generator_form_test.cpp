/*
 * Tests the generation form TFrmGeraArquivo against a prepared installation. start builds the
 * yearly and chart databases, writes the ini, creates the data module and shows the form; generate
 * picks a month and a path and clicks generate. The tests cover the file set and receipt, paths
 * taken as typed, atomic writes through ".parcial" temporaries, the per-database generation claim,
 * the floppy drive, entity choice, problem reports in incorpa.txt, and which INCORPA staging
 * tables remain in the database afterwards.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "app/tdm.h"
#include "common/problems_file.h"
#include "common/version.h"
#include "generator/frm_gera_arquivo.h"
#include "generator/generation_claim.h"
#include "platform/dataset/packet.h"
#include "support/entity_database.h"
#include "support/installation_fixture.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;
using generator::TFrmGeraArquivo;
using scenario::Breakage;

// Files a month-3 run must leave: one journal per month from 01 to 03 plus the fixed files.
const std::vector<std::string> kFileSet = {
    "DECRETO.XML",           "PLANO.XML",   "INCORPA_DIARIO_01.XML", "INCORPA_DIARIO_02.XML",
    "INCORPA_DIARIO_03.XML", "INCORPA.XML", "INCORPAD.XML",          "INCORPAE.XML",
    "INCORPVER.XML"};

class GeneratorForm : public InstallationTest {
 protected:
  // The ini is written before the data module is created, since DataModuleCreate reads it.
  // Unidade_A maps the floppy drive to folder/disquete.
  void start(Breakage breakage = Breakage::None, const std::string& extraIni = "") {
    db_ = useYearlyDatabase(freshEntityDatabase(breakage));
    createChartDatabase();
    writeIni(standardIni() + "Unidade_A=" + (folder / "disquete").string() + "\n" + extraIni);
    dm_ = std::make_unique<app::TDM>(application());
    dm_->DataModuleCreate();
    form_ = std::make_unique<TFrmGeraArquivo>(*dm_, ui);
    form_->FormShow();
  }
  // Destroyed in reverse order of creation, because the form refers to the data module, which uses
  // the database.
  void TearDown() override {
    form_.reset();
    dm_.reset();
    db_.reset();
    InstallationTest::TearDown();
  }
  // Chooses month `month` of the list and the target folder, then runs.
  void generate(int month, const std::string& target) {
    // The month list is zero-based: month 3 is index 2.
    form_->combomes.Select(month - 1);
    form_->ComboBox1 = target;
    form_->btngerarClick();
  }
  // RDB$RELATION_NAME is a padded fixed-width field, hence TRIM; sorted so that lists compare
  // exactly.
  std::vector<std::string> stagingTables() {
    std::vector<std::string> names;
    for (auto rs = db_->query("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                              "RDB$RELATION_NAME STARTING WITH 'INCORPA' ORDER BY 1");
         rs.next();)
      names.push_back(rs[0].asText());
    return names;
  }
  // Trailing slash, because the form joins path and file names as typed.
  std::string outFolder() {
    fs::path out = folder / "saida";
    fs::create_directories(out);
    return out.string() + "/";
  }

  std::unique_ptr<db::Connection> db_;
  std::unique_ptr<app::TDM> dm_;
  std::unique_ptr<TFrmGeraArquivo> form_;
};

TEST_F(GeneratorForm, ShowsTheMonthsOfTheCashBookAndTheVersion) {
  start();
  EXPECT_EQ(form_->Caption, "Módulo de Incorporação: Versão:" + ExeVersionText(""));
  ASSERT_EQ(form_->combomes.Items.size(), 12u);
  EXPECT_EQ(form_->combomes.Items[0], "01 - Janeiro");
  EXPECT_EQ(form_->combomes.Items[2], "03 - Março");
  EXPECT_EQ(form_->ComboBox1, "");
  // The entity choice stays hidden while the books hold one entity; RefusesWithoutMonthOrEntity
  // adds a second to show it.
  EXPECT_FALSE(form_->cmbentidade.Visible);
}

TEST_F(GeneratorForm, WritesTheFileSetAndOffersTheReceipt) {
  start();
  // "sim" accepts the receipt question, which must produce the one report checked below.
  ui = ui::ScriptedUi({"sim"});
  std::string out = outFolder();
  generate(3, out);
  ASSERT_EQ(ui.lines(), (std::vector<std::string>{
                            "[Confirma?] Arquivos de \"Março\" foram gerados com sucesso! Imprimir "
                            "comprovante de entrega!"}));
  for (const auto& name : kFileSet) EXPECT_TRUE(fs::exists(out + name)) << name;
  EXPECT_FALSE(fs::exists(out + "INCORPA_DIARIO_04.XML"));
  // After a successful run only INCORPA_RP remains of the staging tables.
  EXPECT_EQ(stagingTables(), std::vector<std::string>{"INCORPA_RP"});
  // A finished run disables generation and turns cancel into "Fechar", so another run needs a new
  // form.
  EXPECT_FALSE(form_->btngerar.Enabled);
  EXPECT_EQ(form_->btncancelar.Caption, "Fechar");

  auto version = dataset::loadPacket(out + "INCORPVER.XML");
  version.first();
  EXPECT_EQ(version.value("MODULO").asText(), "VELU 8 - INCORPORACAO");
  EXPECT_EQ(version.value("VERSAO").asText(), ExeVersionText(""));
  EXPECT_EQ(version.changeCount(), 1);

  auto summary = dataset::loadPacket(out + "INCORPA.XML");
  std::set<std::int64_t> months;
  // The summary covers every month from January to the chosen one: 1, 2 and 3 for March.
  for (summary.first(); !summary.eof(); summary.next()) months.insert(summary.value("MES").asInt());
  EXPECT_EQ(months, (std::set<std::int64_t>{1, 2, 3}));

  auto receipts = ui.reports();
  ASSERT_EQ(receipts.size(), 1u);
  auto texts = receipts[0].texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "Estamos remetendo em anexo a prestação de contas do mes de Março composta "
                      "dos seguintes elementos: "),
            texts.end());
}

// "lote" shows the name is prefixed, not joined as a folder. Both "a:\\" and "A:\\" land in
// folder/disquete, but only the upper-case form gives the "Disquete de" message.
TEST_F(GeneratorForm, ThePathIsTakenAsTyped) {
  start();
  std::string out = outFolder();
  struct Case {
    std::string typed;
    std::string firstFile;
    std::string message;
  } cases[] = {
      {out + "lote", out + "loteDECRETO.XML", "Arquivos de"},
      {"a:\\", (folder / "disquete" / "DECRETO.XML").string(), "Arquivos de"},
      {"A:\\", (folder / "disquete" / "DECRETO.XML").string(), "Disquete de"},
  };
  fs::create_directories(folder / "disquete");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ui = ui::ScriptedUi({"nao"});
    // A new form for each case, because a finished run leaves the generate button disabled.
    form_ = std::make_unique<TFrmGeraArquivo>(*dm_, ui);
    form_->FormShow();
    generate(1, c.typed);
    EXPECT_TRUE(fs::exists(c.firstFile));
    ASSERT_EQ(ui.lines().size(), 1u);
    EXPECT_EQ(ui.lines()[0].rfind("[Confirma?] " + c.message, 0), 0u) << ui.lines()[0];
    fs::remove(c.firstFile);
  }
}

TEST_F(GeneratorForm, EmptyPathWritesIntoTheCurrentFolder) {
  start();
  fs::path here = folder / "atual";
  fs::create_directories(here);
  fs::path before = fs::current_path();
  // An empty path writes into the process's current folder, so it is switched here and restored
  // before any check.
  fs::current_path(here);
  ui = ui::ScriptedUi({"nao"});
  generate(1, "");
  fs::current_path(before);
  EXPECT_TRUE(fs::exists(here / "INCORPA.XML"));
  EXPECT_TRUE(fs::exists(here / "INCORPA_DIARIO_01.XML"));
}

// Maps each regular file's name to its bytes; folders are skipped, so the blockers in the next
// test do not show up.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
  }
  return files;
}

// February's set must be nine files before it is disturbed.
TEST_F(GeneratorForm, AFailedWriteLeavesTheEarlierSetWholeAndNoTemporaries) {
  start();
  std::string out = outFolder();
  ui = ui::ScriptedUi({"nao"});
  generate(2, out);
  auto february = filesIn(out);
  ASSERT_EQ(february.size(), 9u);
  // Folders where INCORPAE.XML would be written make the writing of the set fail.
  fs::remove(out + "INCORPAE.XML");
  february.erase("INCORPAE.XML");
  for (const char* blocker : {"INCORPAE.XML/x", "INCORPAE.XML.parcial/x"})
    fs::create_directories(out + blocker);

  ui = ui::ScriptedUi();
  form_ = std::make_unique<TFrmGeraArquivo>(*dm_, ui);
  form_->FormShow();
  generate(3, out);
  ASSERT_EQ(ui.lines().size(), 1u);
  EXPECT_EQ(ui.lines()[0].rfind("[ATENÇÃO] O seguinte erro ocorreu:", 0), 0u) << ui.lines()[0];
  EXPECT_NE(ui.lines()[0].find("INCORPAE.XML"), std::string::npos) << ui.lines()[0];
  EXPECT_FALSE(form_->Generated);
  // Equal to February minus INCORPAE.XML: no March file replaced any February one, and no
  // temporary is left.
  EXPECT_EQ(filesIn(out), february) << "the earlier set is whole and no temporary is left";
}

TEST_F(GeneratorForm, ARunRemovesTheTemporariesOfAKilledOne) {
  start();
  std::string out = outFolder();
  // Leftovers of an interrupted run, including one for a month this run does not write; all of
  // them must go.
  for (const char* left : {"INCORPA.XML.parcial", "INCORPA_DIARIO_07.XML.parcial"})
    std::ofstream(out + left) << "<?xml";
  ui = ui::ScriptedUi({"nao"});
  generate(1, out);
  EXPECT_TRUE(form_->Generated);
  auto files = filesIn(out);
  EXPECT_EQ(files.size(), 8u);
  for (const auto& [name, bytes] : files) EXPECT_FALSE(name.ends_with(".parcial")) << name;
}

TEST_F(GeneratorForm, ARunWhileAnotherHoldsTheDatabaseIsRefusedAndTouchesNothing) {
  start();
  std::string out = outFolder();
  // Takes the claim with the same library and connection parameters the form uses; a second take
  // while it is held returns null.
  auto other = generator::GenerationClaim::take(dm_->Conexao.LibraryName, dm_->Conexao.Params);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(generator::GenerationClaim::take(dm_->Conexao.LibraryName, dm_->Conexao.Params),
            nullptr);
  generate(2, out);
  EXPECT_EQ(ui.lines(), std::vector<std::string>{
                            "[Atenção] Outra geração do arquivo de incorporação está em andamento "
                            "nesta base de dados. Aguarde o término dela e tente novamente."});
  EXPECT_EQ(ui.messages()[0].icon, ui::Icon::Warning);
  // A refused run creates no staging tables, output files or problems file.
  EXPECT_TRUE(stagingTables().empty());
  EXPECT_TRUE(fs::is_empty(out));
  EXPECT_FALSE(fs::exists(folder / "incorpa.txt"));

  // Releasing the claim lets a fresh form's run succeed.
  other.reset();
  ui = ui::ScriptedUi({"nao"});
  form_ = std::make_unique<TFrmGeraArquivo>(*dm_, ui);
  form_->FormShow();
  generate(2, out);
  EXPECT_TRUE(form_->Generated) << "the claim goes with the run that held it";
}

TEST_F(GeneratorForm, MissingFloppyStopsBeforeWriting) {
  start();
  generate(2, "A:\\");
  EXPECT_EQ(ui.lines(),
            std::vector<std::string>{"[Atenção] Disquete não foi encontrado no drive \"A\"!"});
  EXPECT_EQ(ui.messages()[0].icon, ui::Icon::Error);
  // The missing drive is found after the four staging tables are built, and they remain.
  EXPECT_EQ(stagingTables(),
            (std::vector<std::string>{"INCORPA", "INCORPAD", "INCORPAE", "INCORPA_RP"}));
  EXPECT_FALSE(form_->btngerar.Enabled);
}

TEST_F(GeneratorForm, MonthWithoutJournalEntriesStillGetsItsFile) {
  start();
  db_->execute("DELETE FROM CONDIA_TCE WHERE EXTRACT(MONTH FROM DATAE) = 2");
  ui = ui::ScriptedUi({"nao"});
  std::string out = outFolder();
  generate(3, out);
  // February has no journal entries but still gets a file with its fields and zero records.
  auto journal = dataset::loadPacket(out + "INCORPA_DIARIO_02.XML");
  EXPECT_EQ(journal.recordCount(), 0);
  EXPECT_GT(journal.fieldCount(), 5);
  EXPECT_GT(dataset::loadPacket(out + "INCORPA_DIARIO_03.XML").recordCount(), 0);
}

TEST_F(GeneratorForm, RefusesWithoutMonthOrEntity) {
  start();
  // No month chosen: the run stops, opens the month list and creates nothing.
  form_->btngerarClick();
  EXPECT_EQ(ui.lines(), std::vector<std::string>{"[Atenção] Especifique o mês de referência!"});
  EXPECT_TRUE(form_->combomes.DroppedDown);
  EXPECT_TRUE(stagingTables().empty());

  // Giving one allocation to a second entity makes the entity choice appear.
  db_->execute("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (7, 'FUNDO')");
  db_->execute("UPDATE DESDIS SET EMPRESA = 7 WHERE FICHA = (SELECT MIN(FICHA) FROM DESDIS)");
  ui = ui::ScriptedUi();
  // FormShow reloads the entity list, which now holds two items.
  form_->FormShow();
  ASSERT_TRUE(form_->cmbentidade.Visible);
  EXPECT_EQ(form_->cmbentidade.Items.size(), 2u);
  generate(1, outFolder());
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.lines()[0],
            "[Atenção] Informe uma entidade para geração do arquivo de incorporação!");
  EXPECT_EQ(ui.messages()[0].owner, ui::Owner::application());
  // Focus moves to the entity choice so the user can pick one.
  EXPECT_EQ(form_->ActiveControl, "cmbentidade");
}

TEST_F(GeneratorForm, ChosenEntityRestrictsTheJournal) {
  start();
  db_->execute("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (7, 'FUNDO')");
  // Entity 7 owns the lowest FICHA and one January journal entry.
  db_->execute("UPDATE DESDIS SET EMPRESA = 7 WHERE FICHA = (SELECT MIN(FICHA) FROM DESDIS)");
  db_->execute(
      "UPDATE CONDIA_TCE SET UG = 7 WHERE LANCAMENTO = (SELECT MIN(LANCAMENTO) FROM CONDIA_TCE "
      "WHERE EXTRACT(MONTH FROM DATAE) = 1)");
  const std::int64_t entryRows =
      (*db_->queryOne("SELECT COUNT(*) FROM CONDIA_TCE WHERE UG = 7"))[0].asInt();
  form_->FormShow();
  form_->cmbentidade.Select(1);
  ASSERT_EQ(form_->cmbentidade.Text.substr(0, 2), "7-");
  ui = ui::ScriptedUi({"nao"});
  std::string out = outFolder();
  generate(1, out);
  auto journal = dataset::loadPacket(out + "INCORPA_DIARIO_01.XML");
  EXPECT_EQ(journal.recordCount(), entryRows);
  auto summary = dataset::loadPacket(out + "INCORPA.XML");
  // Summary rows without a FICHA are excluded; every other row must belong to entity 7's
  // allocation.
  summary.setFilter("FICHA IS NOT NULL");
  summary.setFiltered(true);
  auto fichas = db_->queryOne("SELECT MIN(FICHA) FROM DESDIS");
  for (summary.first(); !summary.eof(); summary.next())
    EXPECT_EQ(summary.value("FICHA").asInt(), (*fichas)[0].asInt());
}

// The balances are checked on the whole database: a run for another entity stops on them too.
TEST_F(GeneratorForm, ChosenEntityStillStopsOnTheBalancesOfTheOthers) {
  ui = ui::ScriptedUi();
  start(Breakage::NegativeBalance);
  db_->execute("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (7, 'FUNDO')");
  db_->execute(
      "UPDATE DESDIS SET EMPRESA = 7 WHERE FICHA = (SELECT MIN(FICHA) FROM DESDIS WHERE FICHA "
      "<> 5000)");
  form_->FormShow();
  form_->cmbentidade.Select(1);
  ASSERT_EQ(form_->cmbentidade.Text.substr(0, 2), "7-");
  std::string out = outFolder();
  generate(4, out);
  EXPECT_EQ(ui.lines(), std::vector<std::string>{
                            "[Geração do Arquivo cancelada!] Foram detectados alguns problemas que "
                            "precisam ser resolvidos antes de gerar o Arquivo!"});
  auto lines = readProblemsFile(folder / "incorpa.txt");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "FICHA:5000 - SALDO=-500,00"), lines.end());
  EXPECT_FALSE(fs::exists(out + "INCORPA.XML"));
}

// name becomes the test's suffix; line is the exact message; tablesLeft are the staging tables
// left after the stop.
struct ProblemCase {
  const char* name;
  Breakage breakage;
  std::string line;
  std::vector<std::string> tablesLeft;
};

// Same fixture as GeneratorForm, run once per ProblemCase.
class GeneratorProblems : public GeneratorForm,
                          public ::testing::WithParamInterface<ProblemCase> {};

TEST_P(GeneratorProblems, StopTheRunWithTheirReport) {
  const ProblemCase& c = GetParam();
  ui = ui::ScriptedUi();
  start(c.breakage);
  std::string out = outFolder();
  generate(4, out);
  EXPECT_EQ(ui.lines(), std::vector<std::string>{c.line});
  ASSERT_EQ(ui.reports().size(), 1u);
  auto texts = ui.reports()[0].texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "PROBLEMAS DETECTADOS"), texts.end());
  std::ifstream problems(folder / "incorpa.txt", std::ios::binary);
  std::string first, second;
  std::getline(problems, first);
  std::getline(problems, second);
  // The problems file opens with an empty line; getline keeps the CR of its CR LF ending.
  EXPECT_EQ(first, "\r");
  EXPECT_EQ(second.rfind("PROBLEMA:", 0), 0u);
  EXPECT_EQ(stagingTables(), c.tablesLeft);
  EXPECT_FALSE(fs::exists(out + "INCORPA.XML"));
}

// The two messages differ only in the case of the final "arquivo", and each case must match its
// own exactly. The patrimonial stop leaves no staging tables, the balance stop all four.
INSTANTIATE_TEST_SUITE_P(
    Cases, GeneratorProblems,
    ::testing::Values(
        ProblemCase{"ExtraWithoutPatrimonialCode",
                    Breakage::ExtraWithoutPatrimonialCode,
                    "[Geração do Arquivo cancelada!] Foram detectados alguns problemas que "
                    "precisam ser resolvidos antes de gerar o arquivo!",
                    {}},
        ProblemCase{"NegativeBalance",
                    Breakage::NegativeBalance,
                    "[Geração do Arquivo cancelada!] Foram detectados alguns problemas que "
                    "precisam ser resolvidos antes de gerar o Arquivo!",
                    {"INCORPA", "INCORPAD", "INCORPAE", "INCORPA_RP"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The city hall's checks are stricter than the generator's own: January's journal, a lone debit
// of one cent off balance, passes the latter and would be refused by the former. The generator
// refuses it first, with its problems report, and writes no file.
TEST_F(GeneratorForm, RefusesFirstASetTheCityHallWouldRefuse) {
  start();
  // Copies the first January entry as one extra debit of 0.01 with SEQUENCIA 0, so January's
  // debits and credits no longer match.
  db_->execute(
      "INSERT INTO CONDIA_TCE (SEQUENCIA, LANCAMENTO, DATAE, UG, BALCO, TITCO, D_C, VALOR) "
      "SELECT FIRST 1 0, LANCAMENTO, DATAE, UG, BALCO, TITCO, 'D', 0.01 FROM CONDIA_TCE WHERE "
      "DATAE < '2018-02-01'");
  std::string out = outFolder();
  // A February run includes January's journal, which is where the check fails.
  generate(2, out);
  EXPECT_EQ(ui.lines(), std::vector<std::string>{
                            "[Geração do Arquivo cancelada!] Foram detectados alguns problemas que "
                            "precisam ser resolvidos antes de gerar o Arquivo!"});
  ASSERT_EQ(ui.reports().size(), 1u);
  std::vector<std::string> lines = readProblemsFile(folder / "incorpa.txt");
  // Empty line, PROBLEMA header, one reason, SOLUÇÃO: four lines in all.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1],
            "PROBLEMA: OS ARQUIVOS GERADOS SERIAM RECUSADOS PELA PREFEITURA PELOS SEGUINTES "
            "MOTIVOS");
  EXPECT_TRUE(lines[2].starts_with(
      "Arquivo INCORPA_DIARIO_01.XML, coluna VALOR: o diário do mês não fecha: débitos "))
      << lines[2];
  EXPECT_TRUE(lines[3].starts_with("SOLUÇÃO: ")) << lines[3];
  EXPECT_FALSE(form_->Generated);
  EXPECT_TRUE(filesIn(out).empty());
  // Nothing is written, and only INCORPA_RP remains of the staging tables.
  EXPECT_EQ(stagingTables(), std::vector<std::string>{"INCORPA_RP"});
}

TEST_F(GeneratorForm, AnErrorMidRunDropsTheStagingTablesAndKeepsWrittenFiles) {
  start();
  // A year of origin that is not a number breaks the carried-over summary mid-run.
  db_->execute(
      "UPDATE DESPES SET ANO_RESTO = 'XX' WHERE FICHA IN (SELECT FICHA FROM DESDIS "
      "WHERE BALCO LIKE '3211%')");
  generate(2, outFolder());
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.lines()[0].rfind("[ATENÇÃO] O seguinte erro ocorreu:", 0), 0u) << ui.lines()[0];
  EXPECT_NE(ui.lines()[0].find("conversion error"), std::string::npos) << ui.lines()[0];
  EXPECT_EQ(ui.messages()[0].icon, ui::Icon::Information);
  // After the failure only INCORPA_RP remains of the staging tables.
  EXPECT_EQ(stagingTables(), std::vector<std::string>{"INCORPA_RP"});

  db_->execute("UPDATE DESPES SET ANO_RESTO = NULL WHERE ANO_RESTO = 'XX'");
  ui = ui::ScriptedUi();
  form_ = std::make_unique<TFrmGeraArquivo>(*dm_, ui);
  form_->FormShow();
  // A missing target folder fails on DECRETO.XML, the first file the run writes.
  generate(1, (folder / "nao-existe" / "x" / "").string());
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_NE(ui.lines()[0].find("O seguinte erro ocorreu:"), std::string::npos);
  EXPECT_NE(ui.lines()[0].find("DECRETO.XML"), std::string::npos) << ui.lines()[0];
  EXPECT_EQ(stagingTables(), std::vector<std::string>{"INCORPA_RP"});
}

}  // namespace
}  // namespace incorpora::testing
