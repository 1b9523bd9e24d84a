/*
 * Drives the incorpora-cli program through a shell against the booked city hall and checks the
 * exit status and printed lines of incorporar, verificar, situacao and desincorporar.
 * VerificarCliTest closes its connection before each command and reopens the yearly database
 * afterwards. The program thus has the file to itself, and the test sees what the program wrote.
 * incorporate runs the months from January in order and then clears the entity's locks, so tests
 * can change the books by hand. The situacao cases pile their changes onto one set of books, while
 * the verificar cases rebuild the fixture for each case, so each shows exactly one difference.
 */
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "common/month_marks.h"
#include "support/booked_city_hall.h"

namespace incorpora::testing {
namespace {

// Exit status and the combined standard output and error of one command.
struct CliRun {
  int status;
  std::string out;
};

// Commands run on the January–February file set in folder2, with the city hall's home in folder.
class VerificarCliTest : public BookedCityHallTest {
 protected:
  // Months 1..lastMonth incorporated by the program itself, as the operator does.
  void incorporate(int lastMonth) {
    // Stops at the first month whose run exits non-zero, since ASSERT_EQ returns from this helper.
    for (int m = 1; m <= lastMonth; ++m) {
      // The answer option goes before the command name, e.g. "--sim incorporar --pasta
      // \"<folder2>\" --mes 1 --relatorios \"<scratch>\"".
      CliRun run =
          cli("incorporar", m, "--sim ", " --relatorios \"" + scratchDir().string() + "\"");
      ASSERT_EQ(run.status, 0) << run.out;
      // Output goes to a file, not a terminal, so no carriage-return progress line may appear.
      EXPECT_EQ(run.out.find('\r'), std::string::npos) << "no progress line off a terminal";
    }
    // The tests then change the books by hand, past the lock the runs advanced.
    db_->execute("UPDATE TABEMPRESA SET TRAVA = NULL, TRAVADIARIO = NULL WHERE EMPRESA = 2");
  }
  CliRun verificar(int month) { return cli("verificar", month); }
  // situacao, its report written into the scratch folder.
  CliRun situacao() { return command("situacao --relatorios \"" + scratchDir().string() + "\""); }
  // A command on the file set of January and February.
  CliRun cli(const std::string& name, int month, const std::string& answers = "",
             const std::string& more = "") {
    // verificar(2) becomes "verificar --pasta \"<folder2>\" --mes 2".
    return command(answers + name + " --pasta \"" + folder2 + "\" --mes " + std::to_string(month) +
                   more);
  }
  // incorpora-cli at the city hall, with the database closed meanwhile.
  CliRun command(const std::string& arguments) {
    // The program opens the same database file; ADatabaseInUseByAnotherProgramIsNamedAsBusy shows
    // what another open attachment causes.
    closeAll();
    std::filesystem::path out = scratchDir() / "out.txt";
    // 2>&1 sends error messages into the same file, so out holds everything the program printed.
    std::string line = std::string(INCORPORA_CLI) + " --home \"" + folder.string() + "\" " +
                       arguments + " > \"" + out.string() + "\" 2>&1";
    // std::system returns a wait status; WEXITSTATUS below extracts the program's exit code from
    // it.
    int status = std::system(line.c_str());
    std::ifstream in(out, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A new connection, so the test reads the books as the program left them.
    db_ = std::make_unique<db::Connection>(clientLibrary(), embedded(yearlyDatabaseFile()));
    return {WEXITSTATUS(status), text.str()};
  }
};

// Where the entity stands: its last month, whether every run finished and whether the file set
// that month's run read agrees with the books; the same as a report.
TEST_F(VerificarCliTest, SituacaoShowsWhereEachEntityStands) {
  incorporate(2);
  // The expected line's prefix uses the entity's name and unit as the books hold them; the
  // expected suffix follows after "terminou: ".
  const std::string entity = "2 " + sum("SELECT NOME FROM TABEMPRESA WHERE EMPRESA = 2") +
                             " | unidade " + sum("SELECT CODLO FROM CONFIG WHERE EMPRESA = 2") +
                             " | último mês incorporado: Fevereiro | terminou: ";
  struct Case {
    const char* name;
    std::function<void()> change;
    int status;
    std::string line;
  };
  // The cases are not reset between runs: the changed revenue row still differs in the
  // unfinished-month case, so it too reports "1 linha difere".
  const std::vector<Case> cases = {
      {"em dia", [] {}, 0, entity + "sim | arquivos e livros conferem"},
      {"livros diferentes",
       [this] {
         // Adds 1 to the lowest-numbered budget (non-extra) revenue row of entity 2.
         db_->execute(
             "UPDATE RECEIT SET VAREC = VAREC + 1 WHERE NLANC = (SELECT MIN(NLANC) FROM RECEIT R "
             "JOIN RECDIS D ON D.FICHA = R.FICHA WHERE D.EMPRESA = 2 AND D.EXTRA = 'N')");
       },
       1, entity + "sim | 1 linha difere"},
      {"mês inacabado", [this] { MarkMonth(*db_, 2, 3, MonthState::Unfinished, folder2); }, 1,
       entity + "não (Março) | 1 linha difere"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    CliRun run = situacao();
    EXPECT_EQ(run.status, c.status) << run.out;
    EXPECT_NE(run.out.find("  " + c.line + "\n"), std::string::npos) << run.out;
    // Every run writes the report under the same name, so this checks existence only.
    EXPECT_TRUE(std::filesystem::exists(scratchDir() / "Situação_das_entidades_incorporadas.pdf"));
  }
}

TEST_F(VerificarCliTest, ExitsZeroWhenTheBooksAgreeAndOneNamingTheRowThatDiffers) {
  incorporate(2);
  // Revenue of a 3237 account, which the file never carries.
  db_->execute(
      "INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, EXTRA, BALCO) VALUES (9901, 2, "
      "'1321.00.1.1.01', 'S', '323701')");
  // A revenue row on the 3237 account just added, for an amount the file has as 0,00.
  db_->execute(
      "INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC, CONTA, CONTAD) VALUES (0, 9901, "
      "'2018-02-28', 10, '5001-7', 1)");
  // An amendment of kind 2, typed by hand at the city hall.
  db_->execute(
      "INSERT INTO DESALD (NLANC, DECRETO, FICHA, DTLAN, IE, VALOR) SELECT FIRST 1 0, DECRETO, "
      "FICHA, '2018-02-20', 2, 25 FROM DESALD WHERE FICHA IN (SELECT FICHA FROM DESDIS WHERE "
      "EMPRESA = 2) AND DECRETO IS NOT NULL");
  // Both rows added above are expected differences, so the verdict is still 0.
  CliRun agree = verificar(2);
  EXPECT_EQ(agree.status, 0) << agree.out;
  EXPECT_NE(agree.out.find("Arquivo e prefeitura conferem"), std::string::npos) << agree.out;
  // Listed apart: the transfers from the city hall and the 3237 accounts are never
  // incorporated, amendments of kinds 2 and 3 are typed by hand.
  std::size_t apart = agree.out.find("Diferenças previstas");
  ASSERT_NE(apart, std::string::npos) << agree.out;
  // Searched from the "Diferenças previstas" heading on, so each line must appear in that section
  // rather than among the real differences.
  for (const char* line : {"  DIFERE | RECEITA | 1723.01.0.1.00",
                           "  DIFERE | RECEITA | "
                           "1321.00.1.1.01 323701 | VALOR | arquivo 0,00 | prefeitura 10,00",
                           "  DIFERE | DOTACAO | 2 "})
    EXPECT_NE(agree.out.find(line, apart), std::string::npos) << line << "\n" << agree.out;

  // A revenue row zeroed and a liquidation deleted by hand, each named by its group.
  // The latest liquidation of a budget commitment.
  const std::string latestLiquidation =
      "SELECT FIRST 1 L.PKEMP FROM DESLIQ L JOIN DESPES D ON D.PKEMP = L.PKEMP JOIN DESDIS F ON "
      "F.FICHA = D.FICHA WHERE F.EXTRA = 'N' AND L.VADEM > 0 ORDER BY L.PKEMP DESC";
  // The group's key in the "CODLO CFPRO CATEC" form that verificar uses to name a DESPESA line.
  const std::string liquidated = sum(
      "SELECT F.CODLO || ' ' || F.CFPRO || ' ' || D.CATEC FROM DESPES D JOIN DESDIS F ON F.FICHA "
      "= D.FICHA WHERE D.PKEMP = (" +
      latestLiquidation + ")");
  // A February debit of the entity's journal, and a carried-over commitment of the entity.
  const std::string journalRow =
      "SELECT FIRST 1 SEQUENCIA FROM CONDIA_TCE WHERE UG = 2 AND D_C = 'D' AND DATAE BETWEEN "
      "'2018-02-01' AND '2018-02-28' ORDER BY SEQUENCIA";
  // The account of the first February debit, which names its DIARIO line.
  const std::string debited =
      sum("SELECT BALCO FROM CONDIA_TCE WHERE SEQUENCIA = (" + journalRow + ")");
  const std::string carriedOver =
      "SELECT FIRST 1 P.PKEMP FROM DESPES P JOIN DESDIS F ON F.FICHA = P.FICHA WHERE F.EMPRESA = "
      "2 AND F.BALCO LIKE '3211%' AND P.VADEM > 0 AND P.CODLO_ANT IS NOT NULL ORDER BY P.PKEMP";
  // The carried-over group's key, as ANO_RESTO CODLO_ANT CFPRO_ANT CATEC_ANT, which names its
  // RESTOS line.
  const std::string group = sum(
      "SELECT ANO_RESTO || ' ' || CODLO_ANT || ' ' || CFPRO_ANT || ' ' || CATEC_ANT FROM DESPES "
      "WHERE PKEMP = (" +
      carriedOver + ")");
  struct Case {
    std::string change;
    std::string named;
  };
  // Each change must make exactly one line differ; the last inserts an order linked to nothing.
  const Case cases[] = {
      {"UPDATE RECEIT SET VAREC = 0 WHERE FICHA IN (SELECT FICHA FROM RECDIS WHERE CODRE = "
       "'9999.00.0.0.02')",
       "  DIFERE | RECEITA | 9999.00.0.0.02 218820 | VALOR | arquivo "},
      {"DELETE FROM DESLIQ WHERE PKEMP = (" + latestLiquidation + ")",
       "  DIFERE | DESPESA | " + liquidated + " | LIQUIDADO | arquivo "},
      {"UPDATE CONDIA_TCE SET VALOR = VALOR + 1 WHERE SEQUENCIA = (" + journalRow + ")",
       "  DIFERE | DIARIO | " + debited + " | DEBITO | arquivo "},
      {"UPDATE DESPES SET VADEM = VADEM + 10 WHERE PKEMP = (" + carriedOver + ")",
       "  DIFERE | RESTOS | " + group + " | EMPENHADO | arquivo "},
      {"INSERT INTO ORDPAG (ORDPG, EMPRESA, DATAE, VALOR, COMP) VALUES (9901, 2, '2018-02-28', "
       "50, 'N')",
       "  DIFERE | ORDEM | ordem 9901 | SEM VINCULO | arquivo 0,00 | prefeitura 50,00"},
  };
  for (const Case& c : cases) {
    // Each case gets fresh books and incorporates both months again, so changes from earlier cases
    // do not add up.
    BookedCityHallTest::TearDown();
    SetUp();
    incorporate(2);
    db_->execute(c.change);
    CliRun differs = verificar(2);
    EXPECT_EQ(differs.status, 1) << differs.out;
    EXPECT_NE(differs.out.find(c.named), std::string::npos) << c.named << "\n" << differs.out;
    EXPECT_NE(differs.out.find("1 linha difere"), std::string::npos) << differs.out;
  }
}

// Unlinked orders that hold money, in the order or in a movement, are named first, then their
// movements that hold money in the movements' order; an order that holds nothing is not.
TEST_F(VerificarCliTest, UnlinkedOrdersAndTheirMovementsAreNamed) {
  // Order 9902 holds nothing itself but has a movement of 30; order 9903 and its movement hold
  // nothing; order 9904 holds 20, with movements of 5 and 15.
  incorporate(2);
  for (const char* sql :
       {"INSERT INTO ORDPAG (ORDPG, EMPRESA, DATAE, VALOR, COMP) VALUES (9902, 2, '2018-02-28', "
        "0, 'N')",
        "INSERT INTO ORDPAG (ORDPG, EMPRESA, DATAE, VALOR, COMP) VALUES (9903, 2, '2018-02-28', "
        "0, 'N')",
        "INSERT INTO ORDPAG (ORDPG, EMPRESA, DATAE, VALOR, COMP) VALUES (9904, 2, '2018-02-28', "
        "20, 'N')",
        "INSERT INTO CHEQORD (CHEQORD, ORDPG, DTLAN, VALOR) VALUES (99022, 9902, '2018-02-28', 30)",
        "INSERT INTO CHEQORD (CHEQORD, ORDPG, DTLAN, VALOR) VALUES (99020, 9902, '2018-02-28', 0)",
        "INSERT INTO CHEQORD (CHEQORD, ORDPG, DTLAN, VALOR) VALUES (99031, 9903, '2018-02-28', 0)",
        "INSERT INTO CHEQORD (CHEQORD, ORDPG, DTLAN, VALOR) VALUES (99021, 9904, '2018-02-28', 5)",
        "INSERT INTO CHEQORD (CHEQORD, ORDPG, DTLAN, VALOR) VALUES (99023, 9904, '2018-02-28', "
        "15)"})
    db_->execute(sql);
  CliRun r = verificar(2);
  EXPECT_EQ(r.status, 1) << r.out;
  std::vector<std::string> named;
  // Keeps every line containing SEM VINCULO, in printed order.
  for (std::size_t at = r.out.find("SEM VINCULO"); at != std::string::npos;
       at = r.out.find("SEM VINCULO", at + 1)) {
    std::size_t begin = r.out.rfind('\n', at) + 1;
    named.push_back(r.out.substr(begin, r.out.find('\n', at) - begin));
  }
  // Orders come first (9902, 9904), then the movements by movement number across orders; 9903 and
  // the zero movement 99020 are absent.
  const std::vector<std::string> expected = {
      "  DIFERE | ORDEM | ordem 9902 | SEM VINCULO | arquivo 0,00 | prefeitura 0,00 | diferença "
      "0,00",
      "  DIFERE | ORDEM | ordem 9904 | SEM VINCULO | arquivo 0,00 | prefeitura 20,00 | diferença "
      "-20,00",
      "  DIFERE | MOVIMENTO | movimento 99021 ordem 9904 | SEM VINCULO | arquivo 0,00 | "
      "prefeitura 5,00 | diferença -5,00",
      "  DIFERE | MOVIMENTO | movimento 99022 ordem 9902 | SEM VINCULO | arquivo 0,00 | "
      "prefeitura 30,00 | diferença -30,00",
      "  DIFERE | MOVIMENTO | movimento 99023 ordem 9904 | SEM VINCULO | arquivo 0,00 | "
      "prefeitura 15,00 | diferença -15,00"};
  EXPECT_EQ(named, expected) << r.out;
}

TEST_F(VerificarCliTest, DesincorporarUndoesTheLastMonthAndTheEarlierOneStillAgrees) {
  incorporate(2);
  // Answering no to the confirmation exits with 1 and leaves the month in place.
  CliRun refused = cli("desincorporar", 2, "--nao ");
  EXPECT_EQ(refused.status, 1) << refused.out;
  EXPECT_NE(refused.out.find("[Atenção] Deseja realmente continuar com a desincorporação?"),
            std::string::npos)
      << refused.out;

  CliRun undone = cli("desincorporar", 2, "--sim ");
  EXPECT_EQ(undone.status, 0) << undone.out;
  EXPECT_NE(undone.out.find("[Atenção] Desincorporação efetuada com sucesso!"), std::string::npos)
      << undone.out;
  // February's commitments, dated on the month's last day, add up to zero once the month is
  // undone.
  EXPECT_EQ(sum("SELECT SUM(VADEM) FROM DESPES WHERE DATAE = '2018-02-28'"), "0.00");
  EXPECT_EQ(verificar(1).status, 0);
  // The file set still carries February, which the books no longer hold, so February differs.
  EXPECT_EQ(verificar(2).status, 1);
}

TEST_F(VerificarCliTest, ADatabaseInUseByAnotherProgramIsNamedAsBusy) {
  closeAll();
  // Opened after closeAll, so this is the only attachment on the file while verificar runs.
  db::Connection holder(clientLibrary(), embedded(yearlyDatabaseFile()));
  CliRun busy = verificar(1);
  EXPECT_EQ(busy.status, 1) << busy.out;
  EXPECT_NE(busy.out.find("[Erro na Base de Dados] A Base de Dados do sistema VELU2018.FDB está em "
                          "uso por outro programa"),
            std::string::npos)
      << busy.out;
  // The busy database must not be reported as missing.
  EXPECT_EQ(busy.out.find("não encontrada"), std::string::npos) << busy.out;
}

}  // namespace
}  // namespace incorpora::testing
