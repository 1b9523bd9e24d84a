/*
 * Checks TPCASP, which answers chart-of-accounts rules for a state and fiscal year. It reads state
 * profiles through a TPCASPDataVELU object built on two SQL connections, one to the yearly
 * database and one to the chart database. SetUp sets every flag of PI to N and deletes AC's row in
 * the chart. The tests then check which state's revenue, expense and chart codes are used, the
 * year thresholds, and the resource-source filter.
 */
#include "pcasp/tpcasp.h"

#include "app/tpcasp_data_velu.h"
#include "support/installation_fixture.h"

namespace incorpora::testing {
namespace {

using pcasp::TPCASP;

class PcaspTest : public InstallationTest {
 protected:
  void SetUp() override {
    InstallationTest::SetUp();
    yearly = createYearlyDatabase();
    auto chart = createChartDatabase();
    chart->execute(
        "UPDATE ESTADOS_PCASP SET UTILIZA_RECEITA_PADRAO = 'N', "
        "UTILIZA_DESPESA_PADRAO = 'N', UTILIZA_PLANO_PADRAO = 'N' WHERE UF = 'PI'");
    chart->execute("DELETE FROM ESTADOS_PCASP WHERE UF = 'AC'");
    connect(conexao, yearlyDatabaseFile());
    connect(plano, chartDatabaseFile());
    access = std::make_shared<app::TPCASPDataVELU>(conexao, plano);
  }
  static void connect(app::SqlConnection& c, const std::filesystem::path& file) {
    c.LibraryName = clientLibrary();
    c.Params = embedded(file);
  }
  app::SqlConnection conexao{"Conexao"};
  app::SqlConnection plano{"plano"};
  std::unique_ptr<db::Connection> yearly;
  std::shared_ptr<app::TPCASPDataVELU> access;
};

TEST_F(PcaspTest, TheStateProfileComesFromTheChartWithTheEarlyYearExceptions) {
  struct Case {
    std::string state, year, receita, despesa, plano;
  };
  // Rows: SP S/S/S, PI N/N/N, PE S/S/N, MT S/N/N; AC has none.
  const Case cases[] = {
      {"SP", "2018", "SP", "SP", "SP"}, {"PI", "2013", "SP", "SP", "SP"},
      {"PI", "2014", "PI", "PI", "PI"}, {"PE", "2013", "SP", "SP", "SP"},
      {"PE", "2014", "SP", "SP", "PE"}, {"MT", "2018", "SP", "MT", "MT"},
      {"AC", "2018", "AC", "AC", "AC"},
  };
  // As the cases show, an S flag gives SP's codes and an N flag gives the state's own. Before
  // 2014, PI and PE both take SP for all three. AC, which has no row, takes its own codes.
  for (const Case& c : cases) {
    TPCASP rules(c.state, c.year, access);
    EXPECT_EQ(rules.UF_RECEITA(), c.receita) << c.state << c.year;
    EXPECT_EQ(rules.UF_DESPESA(), c.despesa) << c.state << c.year;
    EXPECT_EQ(rules.UF_PLANO(), c.plano) << c.state << c.year;
    // UtilizaPlanoPadrao is true exactly when the chart codes are SP's.
    EXPECT_EQ(rules.UtilizaPlanoPadrao(), c.plano == "SP") << c.state << c.year;
    // The chart connection is closed again once construction ends.
    EXPECT_FALSE(plano.Connected());
  }
}

TEST_F(PcaspTest, NewRevenueCodesFrom2018ExceptTocantinsIn2018) {
  EXPECT_FALSE(TPCASP("SP", "2017", access).UtilizaReceitaNova());
  // TO takes the new revenue codes only from 2019.
  EXPECT_FALSE(TPCASP("TO", "2018", access).UtilizaReceitaNova());
  EXPECT_TRUE(TPCASP("SP", "2018", access).UtilizaReceitaNova());
  EXPECT_TRUE(TPCASP("TO", "2019", access).UtilizaReceitaNova());
}

TEST_F(PcaspTest, AFiscalYearThatIsNotANumberFailsConstruction) {
  // The fiscal year must be numeric, and an empty year also throws.
  EXPECT_THROW(TPCASP("SP", "20x8", access), std::invalid_argument);
  EXPECT_THROW(TPCASP("SP", "", access), std::invalid_argument);
}

TEST_F(PcaspTest, PcaspBooksFromTheStatesFirstYear) {
  EXPECT_TRUE(TPCASP("SP", "2014", access).UtilizaPcasp());
  EXPECT_FALSE(TPCASP("SP", "2013", access).UtilizaPcasp());
  // MT uses the state chart in 2015, while SP does not.
  EXPECT_TRUE(TPCASP("MT", "2015", access).UtilizaPcaspEstadual());
  EXPECT_FALSE(TPCASP("SP", "2015", access).UtilizaPcaspEstadual());
}

TEST_F(PcaspTest, MinasGeraisFormsTheResourceSourceFromTheFundAndLinkCodes) {
  TPCASP mg("MG", "2018", access);
  // For MG the filter is an SQL fragment; for SP it is empty.
  EXPECT_EQ(mg.FiltroFonte(),
            " SUBSTRING(CONDIA_TCE.foncodigo from 2 for 1) ||  SUBSTRING(CONDIA_TCE.vingrupo from "
            "2 for 2) ");
  EXPECT_EQ(TPCASP("SP", "2018", access).FiltroFonte(), "");
}

}  // namespace
}  // namespace incorpora::testing
