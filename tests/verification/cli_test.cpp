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
  CliRun agree = verificar(2);
  EXPECT_EQ(agree.status, 0) << agree.out;
  EXPECT_NE(agree.out.find("Arquivo e prefeitura conferem"), std::string::npos) << agree.out;
  // Listed apart: the transfers from the city hall are never incorporated.
  EXPECT_NE(agree.out.find("Diferenças previstas"), std::string::npos);
  EXPECT_NE(agree.out.find("  DIFERE | RECEITA | 1723.01.0.1.00"), std::string::npos) << agree.out;

  db_->execute(
      "UPDATE RECEIT SET VAREC = 0 WHERE FICHA IN (SELECT FICHA FROM RECDIS WHERE CODRE = "
      "'9999.00.0.0.02')");
  CliRun zeroed = verificar(2);
  EXPECT_EQ(zeroed.status, 1) << zeroed.out;
  EXPECT_NE(zeroed.out.find("  DIFERE | RECEITA | 9999.00.0.0.02 218820 | VALOR | arquivo "),
            std::string::npos)
      << zeroed.out;
  EXPECT_NE(zeroed.out.find("1 linha difere"), std::string::npos) << zeroed.out;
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
