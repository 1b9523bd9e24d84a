/*
 * Tests INCORPORA_DIARIO, which books one month of an entity's journal (CONDIA_TCE) from its file
 * set into the city hall's database. Each test has BookingTest's city hall connection db_ and a
 * fresh copy of the entity's own database in entity_. Rows are compared as multisets of
 * kCommonColumns, so order and the keys the city hall assigns do not count, but duplicates do. The
 * cases cover replacing a month, adding only accounts from the entity's chart, a row refused by
 * the database, a file with no rows of the month, a failure that undoes the month, and the city
 * hall itself (entity 1), which is left untouched.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "booking_fixture.h"
#include "incorporation/journal/journal.h"
#include "support/entity_database.h"
#include "support/file_sets.h"

namespace incorpora::testing {
namespace {

using Rows = std::multiset<std::vector<std::string>>;

// The columns both journals share, less the ones the city hall gives its own values.
const char* const kCommonColumns =
    "LANCAMENTO, DATAE, BALCO, TITCO, D_C, VALOR, HISTORICO, FONGRUPO, FONCODIGO, VINGRUPO, "
    "VINCODIGO";

// The start of the message shown for a refused row; the test checks only this prefix and the
// database's own text.
const char* const kRefused = "Atenção: O seguinte erro ocorreu: ";
const char* const kNoRows =
    "Não foi encontrada movimentação do diário no arquivo de incorporação o mesmo deverá ser "
    "reincorporado futuramente!";

// NULL becomes "<null>" so that it differs from an empty text. The multiset keeps two identical
// rows as two entries.
Rows projected(db::Connection& conn, const std::string& where, const db::Params& params) {
  Rows out;
  for (db::ResultSet rs = conn.query(
           std::string("SELECT ") + kCommonColumns + " FROM CONDIA_TCE WHERE " + where, params);
       rs.next();) {
    std::vector<std::string> row;
    for (const db::Value& v : rs.row().values()) row.push_back(v.isNull() ? "<null>" : v.asText());
    out.insert(row);
  }
  return out;
}

class Journal : public BookingTest {
 protected:
  // A fresh entity database for each test, so one test's changes never reach the next.
  void SetUp() override {
    BookingTest::SetUp();
    entity_ = freshEntityDatabase();
  }

  // The progress callback keeps only the last (position, maximum) in `bar`. The tests expect it to
  // end with position equal to maximum.
  bool journal(int month, const std::string& files) {
    incorporation::JournalRun run{interchange::FileSet::readDirectory(files), 2018};
    run.progress = [this](int position, int max) { bar = {position, max}; };
    return incorporation::INCORPORA_DIARIO(session->context(), run, month);
  }
  // The wait panel's texts, in order.
  std::vector<std::string> waitTexts() const {
    std::vector<std::string> texts;
    for (const auto& entry : watch.transcript())
      if (entry.kind == ui::TranscriptEntry::Kind::Wait) texts.push_back(entry.wait.status);
    return texts;
  }

  // For month 2 this is 2018-02-01 through monthEndDate(2), used as the two BETWEEN bounds.
  static db::Params monthOf(int month) { return {text::Date{2018, month, 1}, monthEndDate(month)}; }
  // The entity's rows of the month at the city hall, and in the entity's own books.
  Rows incorporated(int month) {
    return projected(*db_, "UG = 2 AND DATAE BETWEEN ? AND ?", monthOf(month));
  }
  Rows entityRows(int month) {
    return projected(*entity_, "UG = 2 AND DATAE BETWEEN ? AND ?", monthOf(month));
  }
  std::vector<std::vector<db::Value>> othersRows() {
    // Whole rows with their keys, ordered by SEQUENCIA, so any change to another entity's rows
    // shows up.
    return rows("SELECT * FROM CONDIA_TCE WHERE UG <> 2 ORDER BY SEQUENCIA");
  }
  std::vector<std::vector<db::Value>> entityRowsWithKeys() {
    return rows("SELECT * FROM CONDIA_TCE WHERE UG = 2 ORDER BY SEQUENCIA");
  }
  // Tests set this to 2018-12-31 beforehand and check that the journal run leaves it as it was.
  db::Value journalLock() { return scalar("SELECT TRAVADIARIO FROM TABEMPRESA WHERE EMPRESA = 2"); }

  // A copy of the file set of months 1..month that a test may change.
  std::string fileSetCopy(int month) {
    // Copies into folder/arquivos, overwriting what a previous copy left there. The returned path
    // ends in "/" because callers append file names to it.
    std::filesystem::path copy = folder / "arquivos";
    std::filesystem::copy(entityFileSet(month), copy,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    return copy.string() + "/";
  }

  // A marker row that is in no file: LANCAMENTO 9999, TITCO 'DIGITADA', debit of 1.
  void addEntityRow(text::Date day, const char* balco) {
    db_->execute(
        "INSERT INTO CONDIA_TCE (SEQUENCIA, LANCAMENTO, DATAE, UG, BALCO, TITCO, D_C, VALOR) "
        "VALUES (0, 9999, ?, 2, ?, 'DIGITADA', 'D', 1)",
        {day, balco});
  }

  std::unique_ptr<db::Connection> entity_;
  std::pair<int, int> bar;  // BAR5: position, maximum
};

TEST_F(Journal, ReplacesTheMonthWithTheFileRowsAndLeavesEverythingElseAlone) {
  // Runs February twice. The marker in February must go, the January marker must stay, and the
  // second run must give the same result as the first.
  addEntityRow({2018, 2, 10}, "111110100");  // an earlier copy of the month, replaced
  addEntityRow({2018, 1, 10}, "111110100");  // another month, kept
  db_->execute("UPDATE TABEMPRESA SET TRAVADIARIO = '2018-12-31' WHERE EMPRESA = 2");
  auto others = othersRows();
  auto january = incorporated(1);
  EXPECT_FALSE(incorporation::JournalMonthIncorporated(*db_, 2, 3));

  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    EXPECT_TRUE(journal(2, entityFileSet(2)));
    ASSERT_FALSE(entityRows(2).empty());
    EXPECT_EQ(incorporated(2), entityRows(2));
    // Every booked row of the month must have INCORPA = 'S' and no CODIF.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CONDIA_TCE WHERE UG = 2 AND DATAE BETWEEN ? AND ? AND "
                    "(INCORPA <> 'S' OR INCORPA IS NULL OR CODIF IS NOT NULL)",
                    monthOf(2)),
              0);
    EXPECT_EQ(incorporated(1), january);
    EXPECT_EQ(othersRows(), others);
    EXPECT_EQ(journalLock().asDate(), (text::Date{2018, 12, 31}));
    EXPECT_TRUE(messageTexts().empty());
    const int copied = static_cast<int>(entityRows(2).size());
    // Progress ends with both position and maximum equal to the number of rows copied.
    EXPECT_EQ(bar, std::make_pair(copied, copied));
  }
  // One wait text for each of the two runs.
  EXPECT_EQ(waitTexts(), std::vector<std::string>(2, "Carregando XML do Diário... Mês:02"));
  EXPECT_TRUE(incorporation::JournalMonthIncorporated(*db_, 2, 2));
  EXPECT_FALSE(incorporation::JournalMonthIncorporated(*db_, 2, 3));
  // The city hall's own rows never count as an incorporation.
  ASSERT_GT(count("SELECT COUNT(*) FROM CONDIA_TCE WHERE UG = 1 AND EXTRACT(MONTH FROM DATAE) = 2"),
            0);
  EXPECT_FALSE(incorporation::JournalMonthIncorporated(*db_, 1, 2));
}

TEST_F(Journal, AddsTheAccountsItUsesFromTheEntitysChartOnly) {
  // This account is in neither chart. It sits in January of the city hall, and the journal of
  // months 1 through 3 is run.
  addEntityRow({2018, 1, 10}, "999999999");  // in no chart
  auto before = count("SELECT COUNT(*) FROM CONPLA_TCE");
  for (int month = 1; month <= 3; ++month) journal(month, entityFileSet(3));

  EXPECT_GT(count("SELECT COUNT(*) FROM CONPLA_TCE"), before);
  std::set<std::string> entityChart;
  for (db::ResultSet rs = entity_->query("SELECT BALCO, TITCO FROM CONPLA_TCE WHERE USUARIO = 'T'");
       rs.next();)
    entityChart.insert(rs[0].asText() + " " + rs[1].asText());
  // Every entity row has an account in the city hall's chart, except the planted 999999999 one,
  // whose LEFT JOIN side is null.
  for (auto& r : rows("SELECT DISTINCT C.BALCO, P.BALCO, P.TITCO FROM CONDIA_TCE C LEFT JOIN "
                      "CONPLA_TCE P ON P.BALCO = C.BALCO WHERE C.UG = 2")) {
    SCOPED_TRACE(r[0].asText());
    if (r[0].asText() == "999999999") {
      EXPECT_TRUE(r[1].isNull());
    } else {
      ASSERT_FALSE(r[1].isNull());
    }
  }
  // Every chart row marked USUARIO 'T' at the city hall has the same BALCO and TITCO in the
  // entity's chart.
  for (auto& r : rows("SELECT BALCO, TITCO FROM CONPLA_TCE WHERE USUARIO = 'T'"))
    EXPECT_TRUE(entityChart.count(r[0].asText() + " " + r[1].asText())) << r[0].asText();
  EXPECT_TRUE(messageTexts().empty());
}

// A month missing a row would not balance: every refused row is shown, and the month's journal
// stays as the earlier run left it.
TEST_F(Journal, ARefusedRowIsShownAndLeavesTheMonthAsItWas) {
  addEntityRow({2018, 1, 10}, "111110100");  // an earlier copy of the month
  db_->execute("UPDATE TABEMPRESA SET TRAVADIARIO = '2018-12-31' WHERE EMPRESA = 2");
  const auto before = entityRowsWithKeys();
  const auto chart = rows("SELECT * FROM CONPLA_TCE ORDER BY BALCO");
  // The first January row in the entity's SEQUENCIA order. The trigger below raises on inserting
  // that LANCAMENTO and D_C for UG 2, so exactly one row of the file is refused.
  auto first = *entity_->queryOne(
      "SELECT FIRST 1 LANCAMENTO, D_C FROM CONDIA_TCE WHERE UG = 2 AND DATAE BETWEEN ? AND ? "
      "ORDER BY SEQUENCIA",
      monthOf(1));
  db_->execute("CREATE EXCEPTION LINHA_RECUSADA 'linha recusada'");
  db_->execute(
      "CREATE TRIGGER TESTE_RECUSA FOR CONDIA_TCE BEFORE INSERT AS BEGIN IF (NEW.UG = 2 AND "
      "NEW.LANCAMENTO = " +
      first[0].asText() + " AND NEW.D_C = '" + first[1].asText() +
      "') THEN EXCEPTION LINHA_RECUSADA; END");

  EXPECT_FALSE(journal(1, entityFileSet(1)));

  auto texts = messageTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].rfind(kRefused, 0), 0u) << texts[0];
  EXPECT_NE(texts[0].find("linha recusada"), std::string::npos);
  // The rows are compared with their keys, so even deleting and reinserting the same rows would
  // show up as a change.
  EXPECT_EQ(entityRowsWithKeys(), before);
  EXPECT_EQ(rows("SELECT * FROM CONPLA_TCE ORDER BY BALCO"), chart);
  EXPECT_EQ(journalLock().asDate(), (text::Date{2018, 12, 31}));
}

// January's journal file is copied over February's, so February's file has no February rows. The
// warning is shown, the February marker is gone, and the January rows from the file are not booked
// under month 1.
TEST_F(Journal, AFileWithoutRowsOfTheMonthIsReportedAndTheMonthEmptied) {
  std::string files = fileSetCopy(2);
  std::filesystem::copy_file(files + "INCORPA_DIARIO_01.XML", files + "INCORPA_DIARIO_02.XML",
                             std::filesystem::copy_options::overwrite_existing);
  addEntityRow({2018, 2, 10}, "111110100");

  journal(2, files);

  EXPECT_EQ(messageTexts(), std::vector<std::string>{kNoRows});
  EXPECT_EQ(watch.messages().at(0).caption, "Atenção");
  EXPECT_EQ(watch.messages().at(0).icon, ui::Icon::Warning);
  EXPECT_TRUE(incorporated(2).empty());
  EXPECT_TRUE(incorporated(1).empty());
}

// A failure after the month's rows were replaced leaves the earlier copy in place.
TEST_F(Journal, AFailureUndoesTheWholeMonth) {
  // A first run books January. A second run then reads a PLANO.XML cut down to a broken packet and
  // throws. The rows with their keys, the chart and the lock date must all be as the first run
  // left them.
  db_->execute("UPDATE TABEMPRESA SET TRAVADIARIO = '2018-12-31' WHERE EMPRESA = 2");
  journal(1, entityFileSet(1));
  auto before = entityRowsWithKeys();
  auto chart = rows("SELECT * FROM CONPLA_TCE ORDER BY BALCO");
  std::string files = fileSetCopy(1);
  {
    std::ofstream broken(files + "PLANO.XML", std::ios::trunc);
    broken << "<DATAPACKET";
  }

  EXPECT_ANY_THROW(journal(1, files));

  EXPECT_EQ(entityRowsWithKeys(), before);
  EXPECT_EQ(rows("SELECT * FROM CONPLA_TCE ORDER BY BALCO"), chart);
  EXPECT_EQ(journalLock().asDate(), (text::Date{2018, 12, 31}));
}

// With the entity set to 1 the run still returns true, but no CONDIA_TCE row changes.
TEST_F(Journal, TheCityHallIsNeverIncorporatedIntoItself) {
  auto all = rows("SELECT * FROM CONDIA_TCE ORDER BY SEQUENCIA");
  session->context().entity = incorporation::EntityCode{1};
  EXPECT_TRUE(journal(1, entityFileSet(1)));
  EXPECT_EQ(rows("SELECT * FROM CONDIA_TCE ORDER BY SEQUENCIA"), all);
}

}  // namespace
}  // namespace incorpora::testing
