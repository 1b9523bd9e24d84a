/*
 * Table-driven test of matchBudgetAllocation. Each Case inserts city-hall allocations under the
 * new unit T9 and programme 04.122.0001.2001, plus a DESORC row when budgeted is set. It then
 * searches for one entity row of category 3.3.90.39.00, link 01/100, source 1/10, sphere F, DOTAC
 * 1000.00 and the case's QUANTAS. The search must return the expected FICHA or none, and must show
 * either no box or a single box with the caption "Atenção" that starts with the case's text. The
 * entity's budgets 1000.00 and 2500.50 are passed along and appear in the not-found box.
 */
#include "incorporation/budget/allocation_search.h"

#include <gtest/gtest.h>

#include "booking_fixture.h"

namespace incorpora::testing {
namespace {

using incorporation::EntityAllocation;

constexpr const char* kUnit = "T9";
constexpr const char* kProgramme = "04.122.0001.2001";

// A city-hall allocation of the test's unit and programme; its fields default to the row's.
struct Allocation {
  int ficha;
  // 2 is the entity searched for, and cases set 1 to give the allocation to another company.
  int empresa = 2;
  const char* CATEC = "3.3.90.39.00";
  const char* VINGRUPO = "01";
  const char* VINCODIGO = "100";
  const char* FONGRUPO = "1";
  const char* FONCODIGO = "10";
  const char* ESFERA = "F";
  const char* DOTAC = "1000.00";
  // When set, this value is the allocation's budget, which can differ from DOTAC, as in the
  // raised-allocation case.
  const char* budgeted = nullptr;  // DESORC.DOTAC, no row when null
};

struct Case {
  const char* name;
  // This is the entity row's count of allocations in its class. With 1, a single allocation of the
  // right category matches even when its groups differ.
  int QUANTAS;
  std::vector<Allocation> allocations;
  std::optional<int> match;
  // The expectation compares only a prefix of the box, so the texts can stop before the long
  // solution wording.
  std::string box;  // the start of the one box shown, empty for none
};

// Gives gtest the case name in failure output instead of a byte dump.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Common head of the several-matches box, with lines separated by CR alone.
const std::string kSeveral =
    "Mais de uma Ficha com as mesmas caractericas encontrada na Prefeitura!\rLOCAL:T9\r"
    "FUNCIONAL:04.122.0001.2001\rCATEGORIA:3.3.90.39.00\r";

// Sources are compared as numbers, so "01"/"010" matches "1"/"10". A non-numeric source such as
// "X" or "A" neither matches nor stops the search. When several allocations match, the lowest
// FICHA, 990001, is returned even though 990002 is inserted first.
const std::vector<Case> kCases = {
    {"OneAllocationByItsElement", 1, {{990001}}, 990001, ""},
    {"OneAllocationIgnoresTheWiderGroups",
     1,
     {{990001, 2, "3.3.90.39.00", "09", "9", "7"}},
     990001,
     ""},
    {"LinkGroupDiffersFoundBySourceSphereBudget",
     2,
     {{990001, 2, "3.3.90.39.00", "02"},
      {990002, 2, "3.3.90.39.00", "01", "100", "1", "10", "F", "5.00"}},
     990001,
     ""},
    {"SourceComparedByItsNumber",
     2,
     {{990001, 2, "3.3.90.39.00", "01", "100", "01", "010", "E"},
      {990002, 2, "3.3.90.39.00", "02", "100", "2", "10", "E"}},
     990001,
     ""},
    {"SourceCodeDiffersFoundBySourceGroupAndSphere",
     2,
     {{990001, 2, "3.3.90.39.00", "01", "100", "1", "11"}},
     990001,
     ""},
    {"SubElementFoundByItsElementsPrefix", 2, {{990001, 2, "3.3.90.39.05"}}, 990001, ""},
    {"SphereDiffersFoundBySource",
     2,
     {{990001, 2, "3.3.90.39.00", "01", "100", "1", "10", "E"}},
     990001,
     ""},
    {"NonNumericSourceNeverMatchesNorFails",
     2,
     {{990001, 2, "3.3.90.39.00", "01", "100", "", "X"},
      {990002, 2, "3.3.90.39.00", "01", "100", "A", "10", "E"}},
     990001,
     ""},
    {"BudgetDiffersNotFoundWithTheEntitysBudgets",
     2,
     {{990001, 2, "3.3.90.39.00", "01", "100", "1", "10", "F", "999.99"}},
     std::nullopt,
     "Ficha não encontrada na prefeitura!\rLOCAL:T9\rFUNCIONAL:04.122.0001.2001\r"
     "CATEGORIA:3.3.90.39.00\rFG:1 FR:10\rDOTAÇÃO:1000.00\rSOLUÇÃO:Na entidade existem 2 fichas "
     "com a mesma caracteristica, e com as seguintes dotações (1.000,00) (2.500,50). Verifique"},
    {"RaisedAllocationFoundByItsBudget",
     2,
     {{990001, 2, "3.3.90.39.00", "01", "100", "1", "10", "F", "1400.00", "1000.00"}},
     990001,
     ""},
    {"AnotherCompanysAllocationNeverMatchesEvenByItsBudget",
     2,
     {{990001, 1}, {990002, 1, "3.3.90.39.00", "01", "100", "1", "10", "F", "1400.00", "1000.00"}},
     std::nullopt,
     "Ficha não encontrada na prefeitura!\rLOCAL:T9\rFUNCIONAL:04.122.0001.2001\r"},
    {"OneAllocationNotFound",
     1,
     {{990001, 2, "3.3.90.30.00"}},
     std::nullopt,
     "Ficha não encontrada na prefeitura! \rLOCAL:T9\r FUNCIONAL:04.122.0001.2001\r "
     "CATEGORIA:3.3.90.39.00"},
    {"TwoIdenticalAllocationsTheBoxAndTheFirst",
     2,
     {{990002}, {990001}},
     990001,
     kSeveral + "VINC. GRUPO:01 VINC. CÓDIGO:100\rFG:1 FR:10\rDOTAÇÃO:1000.00\r\rSOLUÇÃO: Na "
                "Entidade: 2 da base da Prefeitura existem 2 fichas"},
    {"TwoIdenticalAllocationsWithoutGroupsWhenAlone",
     1,
     {{990002}, {990001}},
     990001,
     kSeveral + "SOLUÇÃO: Na Entidade: 2 da base da Prefeitura existem 2 fichas"},
    {"TheEntitysOwnAllocationFirst", 2, {{990001, 1}, {990002}}, 990002, ""},
    {"AnotherCompanysAllocationNeverMatchesAlone",
     1,
     {{990001, 1}},
     std::nullopt,
     "Ficha não encontrada na prefeitura! \rLOCAL:T9\r FUNCIONAL:04.122.0001.2001\r "
     "CATEGORIA:3.3.90.39.00"},
};

class AllocationSearch : public BookingTest, public ::testing::WithParamInterface<Case> {
 protected:
  void insert(const Allocation& a) {
    db_->execute(
        "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, CFPRO, CATEC, VINGRUPO, VINCODIGO, FONGRUPO, "
        "FONCODIGO, ESFERA, DOTAC) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {a.ficha, a.empresa, kUnit, kProgramme, a.CATEC, a.VINGRUPO, a.VINCODIGO, a.FONGRUPO,
         a.FONCODIGO, a.ESFERA, money(a.DOTAC)});
    // With no budgeted value, the allocation has no DESORC row.
    if (a.budgeted)
      db_->execute("INSERT INTO DESORC (FICHA, DOTAC) VALUES (?, ?)", {a.ficha, money(a.budgeted)});
  }
};

TEST_P(AllocationSearch, MatchesTheBudgetRow) {
  const Case& c = GetParam();
  // Copies an existing TABUNIDADE row under unit T9 with UNIDADE '99', so the inserted allocations
  // belong to a unit that exists.
  db_->execute(
      "INSERT INTO TABUNIDADE (CODLO, PODER, ORGAO, UNIDADE) SELECT FIRST 1 ?, PODER, ORGAO, "
      "'99' FROM TABUNIDADE",
      {kUnit});
  for (const Allocation& a : c.allocations) insert(a);
  EntityAllocation row{kUnit, kProgramme, "3.3.90.39.00",   "01",     "100", "1",
                       "10",  "F",        money("1000.00"), c.QUANTAS};

  // "E" is the execution level, and the entity code is 2. The two amounts are the entity's budgets
  // listed in the not-found box, formatted as (1.000,00) (2.500,50).
  auto found = incorporation::matchBudgetAllocation(
      *db_, &watch, row, "E", incorporation::EntityCode{2}, {money("1000.00"), money("2500.50")});

  EXPECT_EQ(found, c.match);
  std::vector<std::string> texts = messageTexts();
  if (c.box.empty()) {
    EXPECT_TRUE(texts.empty()) << texts.front();
  } else {
    ASSERT_EQ(texts.size(), 1u);
    // Compares only as many characters as the case's expected start.
    EXPECT_EQ(texts.front().substr(0, c.box.size()), c.box);
    EXPECT_EQ(watch.messages().front().caption, "Atenção");
  }
}

// Names each instance after its case so that failures show which case failed.
INSTANTIATE_TEST_SUITE_P(Cases, AllocationSearch, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace incorpora::testing
