/*
 * Checks the dataset's filter expressions against fixed tables. The cases cover summary-file
 * filters as a run writes them, comparisons of dates and timestamps, Upper/LIKE name searches,
 * error messages for bad filters, limits on length and nesting, the quoting done by filterLiteral,
 * and the filtered switch. Each table-driven suite builds fresh rows, applies one filter through
 * setFilter and setFiltered, and compares the TAG or NOME column of the visible rows in file
 * order. The error tests expect Portuguese messages that quote the filter, or the part around the
 * fault.
 */
#include <gtest/gtest.h>

#include "dataset_builder.h"
#include "platform/dataset/errors.h"
#include "platform/dataset/filter.h"

namespace incorpora::testing {
namespace {

using dataset::FieldType;
using db::Decimal;
using db::Value;
using text::Date;

// Parses a decimal text into a Currency value, so amounts in the tables read as written, e.g.
// "-50".
Value money(const char* text) { return Value(text::Currency::parse(text)); }

// Rows of a main summary file: expenditure rows have CODRE null, revenue rows CODLO null,
// extra-budget rows a unit beginning with 99, carried-over rows a BALCO beginning with 32110.
dataset::Dataset summaryRows() {
  std::vector<dataset::FieldDef> f = {
      field("TAG", FieldType::String, 20),
      field("MES", FieldType::Integer),
      field("CODLO", FieldType::String, 6),
      field("CFPRO", FieldType::String, 21),
      field("CATEC", FieldType::String, 21),
      field("BALCO", FieldType::String, 6),
      field("CODRE", FieldType::String, 30),
      field("VADEM", FieldType::Fixed, 14, 2),
      field("VADEM_ACUMULADO", FieldType::Fixed, 14, 2),
      field("VAPAG_ACUMULADO", FieldType::Fixed, 14, 2),
      field("APAGAR", FieldType::Fixed, 14, 2),
  };
  // A default db::Value is null, so n fills the columns that do not apply to a row.
  Value n;
  return makeDataset(f, {
                            {"exp", 3, "020100", "04.122.0002", "33903000", n, n, money("100"),
                             money("300"), money("200"), money("100")},
                            {"expNeg", 3, "020100", "04.122.0002", "33903000", n, n, money("-50"),
                             money("250"), money("0"), money("250")},
                            {"expZero", 3, "030100", "12.361.0010", "31901100", n, n, money("0"),
                             money("0"), money("0"), money("0")},
                            {"expFeb", 2, "020100", "04.122.0002", "33903000", n, n, money("200"),
                             money("200"), money("200"), money("0")},
                            {"expEmptyUnit", 3, "", "04.122.0002", "33903000", n, n, money("1"),
                             money("1"), money("0"), money("1")},
                            {"rev", 3, n, n, n, "411", "11125000", n, n, n, n},
                            {"rev1723", 3, n, n, n, "417", "17230000", n, n, n, n},
                            {"rev9999", 3, n, n, n, "21881", "99990001", n, n, n, n},
                            {"extra", 3, "990100", n, n, "218810", n, money("10"), money("10"),
                             money("10"), money("0")},
                            {"extraCarried", 3, "990200", n, n, "321101", n, money("5"), money("5"),
                             money("5"), money("0")},
                            {"extra3237", 3, "990300", n, n, "323700", n, money("5"), money("5"),
                             money("5"), money("0")},
                        });
}

// Rows of the amendment, decree and journal files: dates at month ends, one without a date.
dataset::Dataset datedRows() {
  std::vector<dataset::FieldDef> f = {
      field("TAG", FieldType::String, 20),     field("DECRETO", FieldType::Integer),
      field("IE", FieldType::SmallInt),        field("DTLAN", FieldType::Date),
      field("DATAE", FieldType::SqlTimestamp), field("MES_LANC", FieldType::Integer),
      field("VALOR", FieldType::Fixed, 14, 2),
  };
  Value n;
  // Timestamps carry an hour; mar31's 18:00 is what separates the two DATAE cases below.
  auto ts = [](int y, int m, int d, int h) { return Value(text::Timestamp{{y, m, d}, h}); };
  return makeDataset(f, {
                            {"mar31", 7, 2, Date{2024, 3, 31}, ts(2024, 3, 31, 18), 3, money("10")},
                            {"mar01", 7, 3, Date{2024, 3, 1}, ts(2024, 3, 1, 0), 3, money("30")},
                            {"mar15", 8, 1, Date{2024, 3, 15}, ts(2024, 3, 15, 0), 3, money("20")},
                            {"apr01", 8, 2, Date{2024, 4, 1}, ts(2024, 4, 1, 0), 4, money("5")},
                            {"feb29", 9, 3, Date{2024, 2, 29}, ts(2024, 2, 29, 0), 2, money("1")},
                            {"undated", 9, n, n, n, n, n},
                        });
}

// Mixed case, an accented name, an embedded quote and a null, for the LIKE and Upper cases.
dataset::Dataset names() {
  return makeDataset({field("NOME", FieldType::String, 50)},
                     {{"JOÃO DA SILVA"}, {"joana"}, {"MARIA JOANA"}, {"D'AVILA"}, {Value()}});
}

struct Case {
  const char* filter;
  std::vector<std::string> expected;  // TAG (or NOME) of the rows kept, in file order
};

// column() walks from first(), so any cursor position left by earlier calls does not change what
// is read.
std::vector<std::string> selected(dataset::Dataset& ds, const std::string& filter,
                                  const std::string& tag) {
  ds.setFilter(filter);
  ds.setFiltered(true);
  return column(ds, tag);
}

class SummaryFilters : public ::testing::TestWithParam<Case> {};

// A trailing * makes a literal a prefix: CODLO='99*' takes 990100, and BALCO<>'32110*' drops
// 321101. A null string compares like '' here. So rev, with a null CODLO, passes CODLO<>'99*' yet
// fails CODLO<>'', and expenditure rows with a null CODRE fail CODRE<>''.
TEST_P(SummaryFilters, SelectWhatTheRunExpects) {
  auto ds = summaryRows();
  EXPECT_EQ(selected(ds, GetParam().filter, "TAG"), GetParam().expected) << GetParam().filter;
}

// Keywords and field names ignore case ("and", "mes", "Mes"). A quoted '3' still compares with the
// Integer MES. Decimals compare by value whatever their written scale, so 100.00 matches exp. NOT
// CODRE='1723*' drops rev1723 (17230000), and CODRE<>'9999*' drops rev9999.
INSTANTIATE_TEST_SUITE_P(
    Table, SummaryFilters,
    ::testing::Values(
        // First unit of the file: revenue rows (CODLO null) and the empty unit drop out.
        Case{"CODLO<>'' AND CODLO IS NOT NULL",
             {"exp", "expNeg", "expZero", "expFeb", "extra", "extraCarried", "extra3237"}},
        // Budget rows of the month keep expenditure (CODRE null) and revenue (CODLO null) rows.
        Case{"CODLO<>'99*' AND CODRE<>'9999*' AND NOT CODRE='1723*' AND MES=3",
             {"exp", "expNeg", "expZero", "expEmptyUnit", "rev"}},
        Case{"CODLO<>'99*' AND CODRE<>'9999*' AND NOT CODRE='1723*' AND VADEM < 0 AND MES=3",
             {"expNeg"}},
        Case{"CODLO='020100' AND CFPRO='04.122.0002' AND CATEC='33903000' AND MES=3",
             {"exp", "expNeg"}},
        Case{"(CODLO = '99*' OR CODRE = '9999*') AND (MES=3) AND (BALCO<>'32110*') and "
             "(BALCO<>'3237*')",
             {"rev9999", "extra"}},
        Case{"CODLO<>'99*' AND CODLO IS NOT NULL",
             {"exp", "expNeg", "expZero", "expFeb", "expEmptyUnit"}},
        Case{"CODRE<>'' And CODRE<>'1723*' And Mes=3", {"rev", "rev9999"}},
        // Budget expenditure of the verification screen: BALCO null counts as ''.
        Case{"BALCO='' AND CODLO<>'' AND (VADEM_ACUMULADO <> 0 OR VAPAG_ACUMULADO<>0 OR "
             "APAGAR<>0) AND NOT(CODLO='99*') And Mes=3",
             {"exp", "expNeg"}},
        Case{"BALCO='' AND CODLO<>'' AND  NOT(CODLO='99*') And Mes=3",
             {"exp", "expNeg", "expZero"}},
        Case{"BALCO<>'' AND VAPAG_ACUMULADO <> 0 And Mes=3",
             {"extra", "extraCarried", "extra3237"}},
        Case{"CODLO <>'99*' AND CODLO <>''", {"exp", "expNeg", "expZero", "expFeb"}},
        Case{"mes = '3' and vadem >= 100", {"exp"}},
        Case{"VADEM = 100.00 OR VADEM = -50", {"exp", "expNeg"}},
        Case{"CODRE IS NULL AND NOT (MES <> 2)", {"expFeb"}}));

class DatedFilters : public ::testing::TestWithParam<Case> {};

// Date literals are dd/mm/yyyy text and compare as dates, not as strings; blanks around the filter
// are ignored.
TEST_P(DatedFilters, CompareDatesAsDates) {
  auto ds = datedRows();
  EXPECT_EQ(selected(ds, GetParam().filter, "TAG"), GetParam().expected) << GetParam().filter;
}

// DATAE<='31/03/2024' drops mar31, because 18:00 is after that midnight, while <'01/04/2024' keeps
// it. IE='2' OR IE='3' compares text with the SmallInt IE. DTLAN>'28/02/2024' AND <'01/03/2024'
// keeps only the leap day.
INSTANTIATE_TEST_SUITE_P(
    Table, DatedFilters,
    ::testing::Values(
        // A null date compares as the earliest date.
        Case{" DTLAN<='31/03/2024'", {"mar31", "mar01", "mar15", "feb29", "undated"}},
        Case{"DTLAN <='31/03/2024' ", {"mar31", "mar01", "mar15", "feb29", "undated"}},
        Case{"(IE='2' OR IE='3') and DTLAN>='01/03/2024' AND DTLAN<='31/03/2024'",
             {"mar31", "mar01"}},
        Case{"DECRETO=7", {"mar31", "mar01"}},
        // A timestamp against a date literal: the literal is midnight of that day.
        Case{"DATAE>='01/03/2024' AND DATAE<='31/03/2024'", {"mar01", "mar15"}},
        Case{"DATAE>='01/03/2024' AND DATAE<'01/04/2024'", {"mar31", "mar01", "mar15"}},
        Case{"DTLAN>'28/02/2024' AND DTLAN<'01/03/2024'", {"feb29"}},
        Case{"MES_LANC=3", {"mar31", "mar01", "mar15"}}, Case{"DTLAN IS NULL", {"undated"}}));

class NameSearch : public ::testing::TestWithParam<Case> {};

// Each case applies one name filter and expects the names kept, in file order.
TEST_P(NameSearch, UpperLike) {
  auto ds = names();
  EXPECT_EQ(selected(ds, GetParam().filter, "NOME"), GetParam().expected) << GetParam().filter;
}

// In LIKE, % matches any run and _ one character, so 'jo_na' takes joana. '%' and '%%' keep every
// name but the null one. A doubled quote inside a literal is one quote character, so 'D''AVILA'
// finds D'AVILA.
INSTANTIATE_TEST_SUITE_P(
    Table, NameSearch,
    ::testing::Values(Case{" (Upper(NOME) like 'JO%')", {"JOÃO DA SILVA", "joana"}},
                      Case{" (Upper(NOME) like 'JO%') AND  (Upper(NOME) like '%SILVA%')",
                           {"JOÃO DA SILVA"}},
                      Case{" (Upper(NOME) like '%JOÃO%')", {"JOÃO DA SILVA"}},
                      Case{" (Upper(NOME) like '%JOANA%')", {"joana", "MARIA JOANA"}},
                      Case{"NOME LIKE 'jo_na'", {"joana"}},
                      // LIKE on a null name is false, under NOT too.
                      Case{"nome not like '%A%'", {"joana"}},
                      Case{" (Upper(NOME) like '%') AND  (Upper(NOME) like '%%')",
                           {"JOÃO DA SILVA", "joana", "MARIA JOANA", "D'AVILA"}},
                      Case{"Upper(NOME) = 'D''AVILA'", {"D'AVILA"}}));

struct Bad {
  const char* filter;
  const char* fault;
};

// Every rejected filter must raise FilterError whose text holds both the filter as given and a
// fault phrase. The first entry, whose inner quote ends the literal early, is reported with a
// position.
TEST(FilterErrors, NameTheExpressionAndTheFault) {
  auto ds = summaryRows();
  for (Bad bad :
       {Bad{" (Upper(NOME) like 'D'AVILA%')", "posição"}, Bad{"MES = ", "expressão incompleta"},
        Bad{"(MES = 3", "esperava \")\""}, Bad{"CODLO = 'abc", "texto sem o fecho"},
        Bad{"NADA = 1", "campo \"NADA\" não encontrado"}, Bad{"MES = 'março'", "não é um número"},
        Bad{"MES IS 3", "esperava NULL"}, Bad{"MES # 3", "caractere inesperado"},
        Bad{"FOO(MES) = 1", "função desconhecida"}}) {
    try {
      ds.setFilter(bad.filter);
      ADD_FAILURE() << bad.filter << " was accepted";
    } catch (const dataset::FilterError& e) {
      EXPECT_NE(std::string(e.what()).find(bad.filter), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(bad.fault), std::string::npos) << e.what();
    }
  }
  auto dated = datedRows();
  // 31/02 is not a real day, so the literal is refused at setFilter against a Date column.
  EXPECT_THROW(dated.setFilter("DTLAN <= '31/02/2024'"), dataset::FilterError);
}

// Joins times copies of term with joiner; ("A", " OR ", 3) gives "A OR A OR A", and times 1 gives
// the term alone.
std::string repeated(const std::string& term, const std::string& joiner, int times) {
  std::string out = term;
  for (int i = 1; i < times; ++i) out += joiner + term;
  return out;
}

// A chain is as long as the filter is; nesting is what the depth limit guards.
TEST(FilterLimits, LongChainsRunAndDeepNestingIsRefused) {
  // 50 000 terms joined by OR must still run: MES=2 keeps expFeb and the trailing TAG test keeps
  // rev.
  auto ds = summaryRows();
  EXPECT_EQ(selected(ds, repeated("MES=2", " OR ", 50000) + " OR TAG='rev'", "TAG"),
            (std::vector<std::string>{"expFeb", "rev"}));
  EXPECT_EQ(selected(ds, repeated("CODLO<>'x'", " AND ", 50000) + " AND MES=2", "TAG"),
            std::vector<std::string>{"expFeb"});
  // No row has MES both 1 and 2, so of the 25 000 AND pairs none is true and only rev remains.
  EXPECT_EQ(selected(ds, repeated("MES=1 AND MES=2", " OR ", 25000) + " OR TAG = 'rev'", "TAG"),
            std::vector<std::string>{"rev"});
  // Ten thousand parentheses, NOTs or nested Upper calls each exceed the depth limit. setFilter
  // refuses them with the "aninhada demais" message.
  for (const std::string& deep :
       {std::string(10000, '(') + "MES=3" + std::string(10000, ')'),
        repeated("NOT", " ", 10000) + " MES=3", repeated("Upper(", "", 10000) + "TAG"}) {
    try {
      ds.setFilter(deep);
      ADD_FAILURE() << "nesting of " << deep.size() << " characters accepted";
    } catch (const dataset::FilterError& e) {
      EXPECT_NE(std::string(e.what()).find("aninhada demais"), std::string::npos) << e.what();
    }
  }
}

// A fault deep in a long filter is shown with its surroundings, not with the whole filter.
TEST(FilterErrors, ALongFilterIsQuotedAroundTheFault) {
  auto ds = summaryRows();
  // side is 2000 copies of MES=3 joined by AND, 19 995 characters. The filter around the fault is
  // therefore about 40 000 characters long.
  std::string side = repeated("MES=3", " AND ", 2000);
  for (Bad bad : {Bad{"MES # 3", "caractere inesperado"}, Bad{"NADA = 1", "campo \"NADA\""},
                  Bad{"MES = 'março'", "não é um número"}}) {
    std::string filter = side + " AND " + bad.filter + " AND " + side;
    try {
      ds.setFilter(filter);
      ADD_FAILURE() << bad.filter << " was accepted";
    } catch (const dataset::FilterError& e) {
      std::string text = e.what();
      // The message must stay under 200 characters, so it quotes only the surroundings.
      EXPECT_LT(text.size(), 200u) << text.substr(0, 300);
      EXPECT_NE(text.find(bad.fault), std::string::npos) << text.substr(0, 300);
      EXPECT_NE(text.find(bad.filter), std::string::npos) << text;
      std::size_t at = text.find("(posição ");
      ASSERT_NE(at, std::string::npos) << text;
      std::size_t pos = std::stoul(text.substr(at + std::string_view("(posição ").size()));
      // The position counts from 1. The bad part starts at 0-based index side.size() + 5, after "
      // AND ", so the accepted positions run from side.size() + 6 to the end of that part.
      EXPECT_GE(pos, side.size() + 6) << text;
      EXPECT_LT(pos, side.size() + 6 + std::string_view(bad.filter).size()) << text;
    }
  }
  // Literals or names of 20 000 characters, wherever they sit, must still give a short message.
  std::string longText(20000, 'x');
  for (const std::string& filter : {"MES = 3 '" + longText + "'", "MES = '" + longText + "'",
                                    longText + " = 1", "MES = " + longText}) {
    try {
      ds.setFilter(filter);
      ADD_FAILURE() << "accepted";
    } catch (const dataset::FilterError& e) {
      EXPECT_LT(std::string(e.what()).size(), 200u) << std::string(e.what()).substr(0, 300);
    }
  }
}

// A rejected setFilter leaves both the filter text and the filtered rows as they were.
TEST(FilterErrors, ABadFilterKeepsThePreviousOne) {
  auto ds = summaryRows();
  ds.setFilter("MES=2");
  ds.setFiltered(true);
  EXPECT_THROW(ds.setFilter("MES="), dataset::FilterError);
  EXPECT_EQ(ds.filter(), "MES=2");
  EXPECT_EQ(column(ds, "TAG"), std::vector<std::string>{"expFeb"});
}

// filterLiteral writes values in the syntax setFilter reads. Inner quotes are doubled, dates
// become quoted dd/mm/yyyy, and decimals use a point and their scale, e.g. Decimal{-1050,2} as
// -10.50.
TEST(FilterLiteral, QuotesValuesTakenFromFiles) {
  auto ds = names();
  std::string typed = "D'AVILA";
  EXPECT_EQ(dataset::filterLiteral(Value(typed)), "'D''AVILA'");
  EXPECT_EQ(selected(ds, "NOME = " + dataset::filterLiteral(Value(typed)), "NOME"),
            std::vector<std::string>{"D'AVILA"});
  EXPECT_EQ(dataset::filterLiteral(Value(Date{2024, 3, 31})), "'31/03/2024'");
  EXPECT_EQ(dataset::filterLiteral(Value(Decimal{-1050, 2})), "-10.50");
}

// recordCount follows the switch: 11 rows unfiltered and 1 with MES=2. Editing that row to MES=3
// empties the view, while all 11 rows remain once filtering is off.
TEST(FilterSwitch, FilteredOffShowsEveryRowAndEditsFollowTheFilter) {
  auto ds = summaryRows();
  ds.setFilter("MES=2");
  EXPECT_EQ(ds.recordCount(), 11);
  ds.setFiltered(true);
  EXPECT_EQ(ds.recordCount(), 1);
  ds.edit();
  ds.setValue("MES", 3);
  ds.post();  // the row leaves the filtered view
  EXPECT_TRUE(ds.isEmpty());
  ds.setFiltered(false);
  EXPECT_EQ(ds.recordCount(), 11);
}

}  // namespace
}  // namespace incorpora::testing
