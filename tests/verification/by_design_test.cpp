#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "incorporation/cli_fixture.h"
#include "incorporation/packet_edits.h"
#include "platform/dataset/dataset.h"
#include "support/oracles.h"

namespace incorpora::testing {
namespace {

// The tiny city hall types the entity's January decree 104 with an amendment of kind 8 on the
// entity's allocation, so the run books the decree's supplement (line 7, kind 1, 3,604.32 on
// 010100 01.031.0001.2001 3.1.90.13.00) on the companion decree 10003 "D".
class ByDesignTest : public IncorporationCliTest {
 protected:
  void SetUp() override {
    IncorporationCliTest::SetUp();
    start();
    // Typed at the city hall for another amount than the entity's line: a verdict that read it
    // as the line's booking would differ.
    db_->execute("UPDATE DESALD SET VALOR = 10 WHERE IE = 8 AND DESALD_INCORPA IS NULL");
  }
  void editLine(const std::function<void(dataset::Dataset&)>& edit) {
    editRows(
        folder / "arquivos" / "INCORPAD.XML",
        [](const dataset::Dataset& r) { return r.value("NLANC").asInt() == 7; }, edit);
  }
  CliResult verificar() { return cli("verificar --pasta '" + fileSetFolder() + "' --mes 1"); }
  CliResult situacao() {
    return cli("situacao --relatorios '" + (folder / "relatorios").string() + "'");
  }
  std::string scalar(const std::string& sql) {
    auto cityHall = openCityHall();
    auto row = cityHall->queryOne(sql);
    return row && !(*row)[0].isNull() ? (*row)[0].asText() : "<none>";
  }
  // A change by hand, past the lock the run advanced.
  void change(const std::string& sql) {
    auto cityHall = openCityHall();
    cityHall->execute("UPDATE TABEMPRESA SET TRAVA = NULL, TRAVADIARIO = NULL WHERE EMPRESA = 2");
    cityHall->execute(sql);
  }
};

const std::string kLine = "1 104 S 010100 3.1.90.13.00 01.031.0001.2001";

// What differs by design is matched by the rule the run books by or listed apart: the run's own
// verdict, verificar and situacao end with 0. The same row changed in the books then differs.
TEST_F(ByDesignTest, RowsBookedUnderAnotherNameAgreeAndAChangeOnThemDiffers) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::string agreed;   // verificar's line for the group
    std::string books{};  // a real difference on the booked row, when it must agree
    std::string differs{};
    // The oracle of the pair, which agrees with the verdict.
    oracles::Differences (*oracle)(db::Connection&, const oracles::Entity&,
                                   int) = oracles::amendments;
  };
  const std::vector<Case> cases = {
      {"decreto companheiro", [] {},
       "  ok     | DOTACAO | " + kLine + " 1 | VALOR | arquivo 3.604,32 | prefeitura 3.604,32",
       "UPDATE DESALD SET VALOR = VALOR + 1 WHERE DECRETO = 10003",
       "  DIFERE | DOTACAO | " + kLine + " 1 | VALOR | arquivo 3.604,32 | prefeitura 3.605,32"},
      // The companion's number belongs to a decree of the city hall's own: the run reports the
      // line and leaves it out.
      {"número do companheiro tomado",
       [this] {
         db_->execute(
             "INSERT INTO CADDECRETO (DECRETO, DECRETONUM, DECRETOTIPO, DTLAN, HISTORICO) VALUES "
             "(10003, 777, 'S', '2018-01-10', 'DA PREFEITURA')");
       },
       "  DIFERE | DOTACAO | " + kLine + " 1 | VALOR | arquivo 3.604,32 | prefeitura 0,00"},
      {"tipo 4", [this] { editLine([](auto& r) { r.setValue("IE", 4); }); },
       "  DIFERE | DOTACAO | " + kLine + " 4 | VALOR | arquivo 3.604,32 | prefeitura 0,00"},
      {"tipo 5", [this] { editLine([](auto& r) { r.setValue("IE", 5); }); },
       "  DIFERE | DOTACAO | " + kLine + " 5 | VALOR | arquivo 3.604,32 | prefeitura 0,00"},
      {"sem categoria", [this] { editLine([](auto& r) { r.setValue("CATEC", ""); }); },
       "  DIFERE | DOTACAO | 1 104 S 010100  01.031.0001.2001 1 | VALOR | arquivo 3.604,32 | "
       "prefeitura 0,00"},
      // The city hall executes at modality level: its allocations carry 3.1.90.00.00.
      {"execução por modalidade",
       [this] {
         db_->execute("UPDATE PARAMORC SET EXECUCAO = 'M'");
         db_->execute(
             "UPDATE DESDIS SET CATEC = SUBSTRING(CATEC FROM 1 FOR 6) || '.00.00' WHERE EMPRESA = "
             "2 AND CATEC IS NOT NULL");
       },
       "  ok     | DOTACAO | 1 104 S 010100 3.1.90.00.00 01.031.0001.2001 1 | VALOR | arquivo "
       "3.604,32 | prefeitura 3.604,32",
       "UPDATE DESALD SET VALOR = VALOR - 4.32 WHERE DESALD_INCORPA = 7",
       "  DIFERE | DOTACAO | 1 104 S 010100 3.1.90.00.00 01.031.0001.2001 1 | VALOR | arquivo "
       "3.604,32 | prefeitura 3.600,00"},
      // A code of the city hall's own above the entity's: the item the city hall lacked gets
      // another code than the entity's 9999.00.0.0.03.
      {"receita extra com outro código",
       [this] {
         db_->execute(
             "INSERT INTO RECTAB (CODRE, NOMRE, NIVEL) VALUES ('9999.00.0.0.05', 'DA PREFEITURA', "
             "7)");
       },
       "  ok     | RECEITA | 9999.00.0.0.03 218830 | VALOR | arquivo 848,50 | prefeitura 848,50",
       "UPDATE RECEIT SET VAREC = VAREC + 1 WHERE FICHA IN (SELECT FICHA FROM RECDIS WHERE "
       "EMPRESA = 2 AND BALCO = '218830')",
       "  DIFERE | RECEITA | 9999.00.0.0.03 218830 | VALOR | arquivo 848,50 | prefeitura 849,50",
       oracles::extraBudgetRevenue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const oracles::Entity entity{2, folder / "arquivos", 2018};
    c.prepare();
    release();
    CliResult run = incorporate(fileSetFolder(), 1);
    EXPECT_EQ(run.status, 0) << run.out;
    CliResult agree = verificar();
    EXPECT_EQ(agree.status, 0) << agree.out;
    EXPECT_NE(agree.out.find(c.agreed + " |"), std::string::npos) << c.agreed << "\n" << agree.out;
    EXPECT_EQ(situacao().status, 0);
    EXPECT_EQ(oracles::listed(c.oracle(*openCityHall(), entity, 1)), "");
    if (c.books.empty()) continue;
    change(c.books);
    EXPECT_NE(oracles::listed(c.oracle(*openCityHall(), entity, 1)), "");
    CliResult differs = verificar();
    EXPECT_EQ(differs.status, 1) << differs.out;
    EXPECT_EQ(situacao().status, 1);
    EXPECT_NE(differs.out.find(c.differs + " |"), std::string::npos) << c.differs << "\n"
                                                                     << differs.out;
  }
  // The last case booked the item on a code of the city hall's making.
  EXPECT_EQ(scalar("SELECT CODRE FROM RECDIS WHERE EMPRESA = 2 AND BALCO = '218830'"),
            "9999.00.0.0.06");
}

}  // namespace
}  // namespace incorpora::testing
