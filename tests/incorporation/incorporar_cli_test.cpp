/*
 * Runs the command-line tool against the fixture's city hall and file set. The tests cover booking
 * month by month against the oracles, refusing a month that follows a gap, refusals for version,
 * folder and month, the problems report, journal booking with the verification verdict, and
 * undoing a month. Each test builds the installation with start() and calls release() before the
 * first command. The books are then opened again with openCityHall() or a scoped connection to
 * inspect them.
 */
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "incorporation/cli_fixture.h"
#include "incorporation/packet_edits.h"
#include "support/books_dump.h"
#include "support/entity_database.h"
#include "support/oracles.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;

using IncorporarCli = IncorporationCliTest;

// Months 1 to 3 in order: after each, every oracle holds at that month's end and at every earlier
// one; the city hall's own books stay as they were, and a re-run of March changes nothing.
TEST_F(IncorporarCli, MonthsInOrderHoldEveryOracleAtEveryMonthsEnd) {
  start();
  // Entity 2 with its files and year 2018, the key the oracles use to find the entity's groups.
  const oracles::Entity entity{2, folder / "arquivos", 2018};
  // The entity's own books, which the revenue oracle compares with the city hall's.
  std::unique_ptr<db::Connection> entityBooks = freshEntityDatabase();
  // Before any run each check finds the file's groups missing, so none of them holds vacuously.
  for (auto check :
       {oracles::budgetSituation, oracles::extraBudgetPaid, oracles::extraBudgetRevenue,
        oracles::carriedOver, oracles::journal, oracles::amendments})
    EXPECT_FALSE(check(*db_, entity, 1).empty());
  // The revenue check needs both sets of books and also fails before any run.
  EXPECT_FALSE(oracles::revenue(*db_, *entityBooks, entity, 1).empty());
  // The books of every company except the entity are dumped before the runs and compared after
  // each month.
  const BooksDump own = dumpBooksExceptCompany(*db_, entity.company);
  release();

  BooksDump afterMarch;
  // After month m, months 1 through m are all checked, so a later month cannot disturb an earlier
  // one.
  for (int month : {1, 2, 3}) {
    CliResult done = incorporate(fileSetFolder(), month);
    ASSERT_EQ(done.status, 0) << done.out;
    EXPECT_EQ(done.out.find("Ficha não encontrada"), std::string::npos) << done.out;
    auto cityHall = openCityHall();
    for (int m = 1; m <= month; ++m) {
      oracles::Differences found = oracles::atMonthEnd(*cityHall, *entityBooks, entity, m);
      EXPECT_TRUE(found.empty()) << "after month " << month << ":" << oracles::listed(found);
    }
    EXPECT_EQ(othersDifferences(own, dumpBooksExceptCompany(*cityHall, entity.company)), "")
        << "the city hall's own books changed";
    // Overwritten on each pass, so after the loop it holds the books after month 3.
    afterMarch = dumpBooks(*cityHall);
  }
  ASSERT_EQ(incorporate(fileSetFolder(), 3).status, 0);
  EXPECT_EQ(dumpDifferences(afterMarch, dumpBooks(*openCityHall())), "")
      << "the re-run of month 3 changed the books";
}

// A month after a gap is refused before any change, naming the month to run first; once the
// skipped month is run, the revenue of every month is at the city hall.
TEST_F(IncorporarCli, AMonthAfterAGapIsRefusedAndTheRevenueOfEveryMonthIsBooked) {
  start();
  const oracles::Entity entity{2, folder / "arquivos", 2018};
  std::unique_ptr<db::Connection> entityBooks = freshEntityDatabase();
  release();
  ASSERT_EQ(incorporate(fileSetFolder(), 1).status, 0);
  const BooksDump afterJanuary = dumpBooks(*openCityHall());

  // March after January fails with status 1, names February as the month to run first, and leaves
  // the books as January left them.
  CliResult skipped = incorporate(fileSetFolder(), 3);
  EXPECT_EQ(skipped.status, 1);
  EXPECT_NE(skipped.out.find("[Atenção] Primeiramente deve ser incorporado o mês de "
                             "\"Fevereiro\"! O mês de \"Março\" só pode ser incorporado depois "
                             "dele."),
            std::string::npos)
      << skipped.out;
  EXPECT_EQ(dumpDifferences(afterJanuary, dumpBooks(*openCityHall())), "");

  // Running February and then March fills the gap, after which the revenue of all three months is
  // checked.
  for (int month : {2, 3}) ASSERT_EQ(incorporate(fileSetFolder(), month).status, 0) << month;
  auto cityHall = openCityHall();
  for (int month : {1, 2, 3}) {
    oracles::Differences found = oracles::revenue(*cityHall, *entityBooks, entity, month);
    EXPECT_TRUE(found.empty()) << "month " << month << ":" << oracles::listed(found);
  }
}

TEST_F(IncorporarCli, IncorporatesTheMonthAndRefusesBadInput) {
  start();
  // Changes the file set's version, so each run asks the conflict question.
  setVersion(folder / "arquivos" / "INCORPVER.XML", "8.21.25.4");
  release();
  std::string files = fileSetFolder();
  ASSERT_EQ(incorporate(files, 1).status, 0);
  CliResult done = incorporate(files, 2);
  EXPECT_EQ(done.status, 0) << done.out;
  // With "sim", the run shows the file's version and carries on to the end of February.
  EXPECT_NE(done.out.find("Versão na entidade: 8.21.25.4"), std::string::npos) << done.out;
  EXPECT_NE(done.out.find("[Atenção] FIM DA INCORPORAÇÃO DO MES DE \"Fevereiro\"."),
            std::string::npos)
      << done.out;

  // Answering "nao" ends with status 1 before the presence check, because no missing-file message
  // follows.
  CliResult otherVersion = cli("--nao incorporar --pasta '" + files + "' --mes 2");
  EXPECT_EQ(otherVersion.status, 1);
  EXPECT_NE(otherVersion.out.find("A pasta foi deixada de lado porque a versão dos arquivos não "
                                  "foi aceita: nada será incorporado."),
            std::string::npos)
      << otherVersion.out;
  EXPECT_EQ(otherVersion.out.find("Arquivo não foi encontrado"), std::string::npos)
      << otherVersion.out;

  // An empty folder fails the presence check, and the message quotes the folder.
  CliResult noFiles = cli("--sim incorporar --pasta '" + (folder / "vazia").string() + "'");
  EXPECT_EQ(noFiles.status, 1);
  EXPECT_NE(noFiles.out.find("[Atenção] Arquivo não foi encontrado no caminho \"" +
                             (folder / "vazia").string() + "\"!"),
            std::string::npos)
      << noFiles.out;

  {
    // The scoped connection closes before the next command runs. Changing CONTA makes month 1
    // report problems: status 1 and a non-empty PDF in the --relatorios folder.
    db::Connection cityHall(clientLibrary(), embedded(yearlyDatabaseFile()));
    cityHall.execute("UPDATE CONFIG SET CONTA = '9999-9'");
  }
  fs::path reports = folder / "relatorios";
  CliResult problems = cli("--sim incorporar --pasta '" + files + "' --mes 1 --relatorios '" +
                           reports.string() + "'");
  EXPECT_EQ(problems.status, 1);
  EXPECT_NE(problems.out.find("relatório: " + (reports / "Problemas_detectados.pdf").string()),
            std::string::npos)
      << problems.out;
  EXPECT_GT(fs::file_size(reports / "Problemas_detectados.pdf"), 0u);

  // Month 13 is a usage error with status 2, and the usage line is printed.
  CliResult badMonth = cli("--sim incorporar --pasta '" + files + "' --mes 13");
  EXPECT_EQ(badMonth.status, 2);
  EXPECT_NE(badMonth.out.find("uso: incorpora-cli incorporar"), std::string::npos);
}

// The journal of the month and of the months before it is booked, the verification screen
// prints its verdict, and desincorporar undoes the month.
TEST_F(IncorporarCli, BooksTheJournalShowsTheVerdictAndUndoes) {
  start();
  release();
  std::string files = fileSetFolder();
  ASSERT_EQ(incorporate(files, 1).status, 0);
  CliResult done = incorporate(files, 2);
  ASSERT_EQ(done.status, 0) << done.out;
  // The verdict must lie between the screen's opening marker and its "ok" closing marker.
  std::size_t shown = done.out.find("<FrmChekInc>");
  ASSERT_NE(shown, std::string::npos) << done.out;
  std::size_t verdict = done.out.find("Arquivo e prefeitura conferem", shown);
  EXPECT_NE(verdict, std::string::npos) << done.out;
  EXPECT_LT(verdict, done.out.find("</FrmChekInc ok>")) << done.out;
  {
    // The scoped connection closes before desincorporar runs. For months 1 and 2 it checks that
    // CONDIA_TCE holds rows dated in that month whose UG is an EMPRESA in CONFIG.
    db::Connection cityHall(clientLibrary(), embedded(yearlyDatabaseFile()));
    for (int month : {1, 2})
      EXPECT_TRUE(
          cityHall.queryOne("SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM "
                            "CONDIA_TCE WHERE EXTRACT(MONTH FROM DATAE) = ? AND UG IN "
                            "(SELECT EMPRESA FROM CONFIG))",
                            {month}))
          << "mês " << month;
  }
  CliResult undone = cli("--sim desincorporar --pasta '" + files + "' --mes 2");
  EXPECT_EQ(undone.status, 0) << undone.out;
  EXPECT_NE(undone.out.find("[Atenção] Desincorporação efetuada com sucesso!"), std::string::npos)
      << undone.out;
}

}  // namespace
}  // namespace incorpora::testing
