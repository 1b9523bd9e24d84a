/*
 * Tests the lookup form TfrmlocalizALOCAL and SearchFilter, which turns typed text into LIKE
 * conditions on NOME. The fixture adds four TABEMPRESA rows and opens the lookup over the entities
 * not in CADCLI. The tests drive the modal form through ScriptedUi: they type into EDNOME, press
 * search, ok or cancel, and then read the codes that cdsAux shows.
 */
#include <gtest/gtest.h>

#include "settings/frm_localiza_local.h"
#include "support/settings_fixture.h"

namespace incorpora::testing {
namespace {

using settings::SearchFilter;
using settings::TfrmlocalizALOCAL;

// The cases show the rules: blank text gives no filter, and text is uppercased with each
// apostrophe doubled. The first piece is trimmed and matched as a prefix. Each piece after a ';'
// is matched anywhere with its spaces kept, so " ab ; cd " needs " CD " with spaces inside the
// name.
TEST(SearchFilter, BuildsOneConditionAPieceWithApostrophesDoubled) {
  struct Case {
    std::string typed;
    std::string filter;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"abc", " (Upper(NOME) like 'ABC%')"},
      {";abc", " (Upper(NOME) like '%') AND  (Upper(NOME) like '%ABC%')"},
      {" ab ; cd ", " (Upper(NOME) like 'AB%') AND  (Upper(NOME) like '% CD %')"},
      {";", " (Upper(NOME) like '%') AND  (Upper(NOME) like '%%')"},
      {"d'água", " (Upper(NOME) like 'D''ÁGUA%')"},
  };
  for (const Case& c : cases) EXPECT_EQ(SearchFilter(c.typed), c.filter) << c.typed;
}

class Lookup : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // Row 10 has accents and an apostrophe, 11 a null name, 12 lower case, and 13 a name without
    // "FUND", so the cases can tell prefix, contains, case and null handling apart.
    db_->execute("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (10, 'FUNDAÇÃO D''ÁGUA')");
    db_->execute("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (11, NULL)");
    db_->execute("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (12, 'fundo social')");
    db_->execute("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (13, 'ABRIGO')");
    lookup_ = std::make_unique<TfrmlocalizALOCAL>(*dm_);
    lookup_->Open(
        "SELECT EMPRESA, NOME AS NOME FROM TABEMPRESA WHERE EMPRESA NOT IN (SELECT EMPRESA FROM "
        "CADCLI) ORDER BY EMPRESA");
  }
  // Walks cdsAux from first to eof, which moves the dataset's current row.
  std::vector<std::int64_t> shown() {
    std::vector<std::int64_t> codes;
    for (lookup_->cdsAux.first(); !lookup_->cdsAux.eof(); lookup_->cdsAux.next())
      codes.push_back(lookup_->cdsAux.value("EMPRESA").asInt());
    return codes;
  }
  std::unique_ptr<TfrmlocalizALOCAL> lookup_;
};

TEST_F(Lookup, NarrowsTheRowsByTheTypedWords) {
  struct Case {
    std::string typed;
    std::vector<std::int64_t> codes;
  } cases[] = {
      {"", {2, 10, 11, 12, 13}},
      {"fund", {10, 12}},
      {"fundação d'á", {10}},
      {";", {2, 10, 12, 13}},
      {";social", {12}},
      {"fu;água", {10}},
      {"d'", {}},
  };
  // The drive callback runs while showModal shows the form. Pressing ok on an empty result still
  // returns Ok, but Chosen() is then false, as with "d'", which no name starts with.
  for (const Case& c : cases) {
    ui.drive<TfrmlocalizALOCAL>([&](TfrmlocalizALOCAL& form) {
      form.EDNOME = c.typed;
      form.btnprocuraClick();
      EXPECT_EQ(shown(), c.codes) << c.typed;
      EXPECT_EQ(form.ActiveControl, "gridpesquisa");
      form.btnokClick();
    });
    EXPECT_EQ(ui.showModal(*lookup_), ui::Answer::Ok);
    EXPECT_EQ(lookup_->Chosen(), !c.codes.empty()) << c.typed;
  }
  EXPECT_EQ(ui.lines().back(), "</FrmLocalizaLocal ok>");
}

// With ";" the null name of 11 fails the LIKE, and the sort on NOME gives ABRIGO, then 2, then the
// two FUND names. After a cancel, showing again restores all five rows in the same sort.
TEST_F(Lookup, SortingByAColumnKeepsTheSearchAndShowingAgainDropsIt) {
  ui.drive<TfrmlocalizALOCAL>([&](TfrmlocalizALOCAL& form) {
    form.EDNOME = ";";
    form.btnprocuraClick();
    form.TitleClick("NOME");
    EXPECT_EQ(shown(), (std::vector<std::int64_t>{13, 2, 10, 12}));
    form.cdsAux.last();
    form.btnokClick();
  });
  ui.showModal(*lookup_);
  EXPECT_EQ(lookup_->cdsAux.value("EMPRESA").asInt(), 12) << "the chosen row stays current";
  // The cancelled showing leaves Chosen() false even though a row was chosen at the previous
  // showing.
  ui.drive<TfrmlocalizALOCAL>([&](TfrmlocalizALOCAL& form) { form.btncancelaClick(); });
  EXPECT_EQ(ui.showModal(*lookup_), ui::Answer::Cancel);
  EXPECT_FALSE(lookup_->Chosen());
  // The order stays; a null name sorts first.
  EXPECT_EQ(shown(), (std::vector<std::int64_t>{11, 13, 2, 10, 12}));
}

}  // namespace
}  // namespace incorpora::testing
