#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/booked_city_hall.h"

namespace incorpora::testing {
namespace {

struct CliRun {
  int status;
  std::string out;
};

class VerificarCliTest : public BookedCityHallTest {
 protected:
  CliRun verificar(int month) { return cli("verificar", month); }
  // A command on the file set of January and February, with the database closed meanwhile.
  CliRun cli(const std::string& command, int month, const std::string& answers = "") {
    closeAll();
    std::filesystem::path out = scratchDir() / "out.txt";
    std::string line = std::string(INCORPORA_CLI) + " --home \"" + folder.string() + "\" " +
                       answers + command + " --pasta \"" + folder2 + "\" --mes " +
                       std::to_string(month) + " > \"" + out.string() + "\" 2>&1";
    int status = std::system(line.c_str());
    std::ifstream in(out, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    db_ = std::make_unique<db::Connection>(clientLibrary(), embedded(yearlyDatabaseFile()));
    return {WEXITSTATUS(status), text.str()};
  }
};

TEST_F(VerificarCliTest, ExitsZeroWhenTheBooksAgreeAndOneNamingTheRowThatDiffers) {
  book(2);
  // Revenue of a 3237 account, which the file never carries.
  db_->execute(
      "INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, EXTRA, BALCO) VALUES (9901, 2, "
      "'1321.00.1.1.01', 'S', '323701')");
  db_->execute(
      "INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC, CONTA, CONTAD) VALUES (0, 9901, "
      "'2018-02-28', 10, '5001-7', 1)");
  // An amendment of kind 2, typed by hand at the city hall.
  db_->execute(
      "INSERT INTO DESALD (NLANC, DECRETO, FICHA, DTLAN, IE, VALOR) SELECT FIRST 1 0, DECRETO, "
      "FICHA, '2018-02-20', 2, 25 FROM DESALD WHERE FICHA IN (SELECT FICHA FROM DESDIS WHERE "
      "EMPRESA = 2) AND DECRETO IS NOT NULL");
  CliRun agree = verificar(2);
  EXPECT_EQ(agree.status, 0) << agree.out;
  EXPECT_NE(agree.out.find("Arquivo e prefeitura conferem"), std::string::npos) << agree.out;
  // Listed apart: the transfers from the city hall and the 3237 accounts are never
  // incorporated, amendments of kinds 2 and 3 are typed by hand.
  std::size_t apart = agree.out.find("Diferenças previstas");
  ASSERT_NE(apart, std::string::npos) << agree.out;
  for (const char* line : {"  DIFERE | RECEITA | 1723.01.0.1.00",
                           "  DIFERE | RECEITA | "
                           "1321.00.1.1.01 323701 | VALOR | arquivo 0,00 | prefeitura 10,00",
                           "  DIFERE | DOTACAO | 2 "})
    EXPECT_NE(agree.out.find(line, apart), std::string::npos) << line << "\n" << agree.out;

  // A revenue row zeroed and a liquidation deleted by hand, each named by its group.
  const std::string liquidated = sum(
      "SELECT FIRST 1 F.CODLO || ' ' || F.CFPRO || ' ' || D.CATEC FROM DESLIQ L JOIN DESPES D ON "
      "D.PKEMP = L.PKEMP JOIN DESDIS F ON F.FICHA = D.FICHA WHERE NOT EXISTS (SELECT 1 FROM DESLIQ "
      "A WHERE A.PKEMP = L.PKEMP AND A.NUMSUBA IS NOT NULL) ORDER BY L.PKEMP DESC");
  struct Case {
    const char* change;
    std::string named;
  };
  const Case cases[] = {
      {"UPDATE RECEIT SET VAREC = 0 WHERE FICHA IN (SELECT FICHA FROM RECDIS WHERE CODRE = "
       "'9999.00.0.0.02')",
       "  DIFERE | RECEITA | 9999.00.0.0.02 218820 | VALOR | arquivo "},
      {"DELETE FROM DESLIQ WHERE PKEMP = (SELECT FIRST 1 L.PKEMP FROM DESLIQ L WHERE NOT EXISTS "
       "(SELECT 1 FROM DESLIQ A WHERE A.PKEMP = L.PKEMP AND A.NUMSUBA IS NOT NULL) ORDER BY "
       "L.PKEMP DESC)",
       "  DIFERE | DESPESA | " + liquidated + " | LIQUIDADO | arquivo "},
  };
  for (const Case& c : cases) {
    BookedCityHallTest::TearDown();
    SetUp();
    book(2);
    db_->execute(c.change);
    CliRun differs = verificar(2);
    EXPECT_EQ(differs.status, 1) << differs.out;
    EXPECT_NE(differs.out.find(c.named), std::string::npos) << c.named << "\n" << differs.out;
    EXPECT_NE(differs.out.find("1 linha difere"), std::string::npos) << differs.out;
  }
}

TEST_F(VerificarCliTest, DesincorporarUndoesTheLastMonthAndTheEarlierOneStillAgrees) {
  book(2);
  CliRun refused = cli("desincorporar", 2, "--nao ");
  EXPECT_EQ(refused.status, 1) << refused.out;
  EXPECT_NE(refused.out.find("[Atenção] Deseja realmente continuar com a desincorporação?"),
            std::string::npos)
      << refused.out;

  CliRun undone = cli("desincorporar", 2, "--sim ");
  EXPECT_EQ(undone.status, 0) << undone.out;
  EXPECT_NE(undone.out.find("[Atenção] Desincorporação efetuada com sucesso!"), std::string::npos)
      << undone.out;
  EXPECT_EQ(sum("SELECT SUM(VADEM) FROM DESPES WHERE DATAE = '2018-02-28'"), "0.00");
  EXPECT_EQ(verificar(1).status, 0);
  EXPECT_EQ(verificar(2).status, 1);
}

}  // namespace
}  // namespace incorpora::testing
