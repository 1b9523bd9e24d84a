/*
 * Tests how the entity's locks move: AdvanceEntityLocks raises TRAVA and TRAVADIARIO of entity 2
 * to a month's end and never lowers them. A run that moves the journal lock ends with a warning,
 * and EntityLockGuard puts the entity's TRAVA back however its scope ends.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "incorporation/incorporation_fixture.h"
#include "incorporation/run/lock_advance.h"
#include "incorporation/writing/lock_guard.h"

namespace incorpora::testing {
namespace {

class LockAdvance : public IncorporationTest {};

// Reads "YYYY-MM-DD" by fixed positions. An empty text gives a null value, so a case can start
// with no lock.
db::Value dateOrNull(const std::string& iso) {
  if (iso.empty()) return {};
  return text::Date{std::stoi(iso.substr(0, 4)), std::stoi(iso.substr(5, 2)),
                    std::stoi(iso.substr(8, 2))};
}

TEST_F(LockAdvance, LocksMoveUpToTheMonthsEndAndNeverBack) {
  start();
  struct Case {
    std::string trava, diario;            // before
    std::string travaAfter, diarioAfter;  // after advancing to 31/03/2018
    bool told;
  };
  // Both null: both are set to 31/03, not told. Feb 28 or Mar 15: raised, told. Already Mar 31:
  // kept, told. Jun 30: kept, not told. Journal null with TRAVA at Jun 30: TRAVA kept, journal set
  // to 31/03, not told.
  const std::vector<Case> cases = {
      {"", "", "2018-03-31", "2018-03-31", false},
      {"2018-02-28", "2018-02-28", "2018-03-31", "2018-03-31", true},
      {"2018-03-31", "2018-03-31", "2018-03-31", "2018-03-31", true},
      {"2018-03-15", "2018-03-15", "2018-03-31", "2018-03-31", true},
      {"2018-06-30", "2018-06-30", "2018-06-30", "2018-06-30", false},
      {"2017-12-31", "2017-12-31", "2018-03-31", "2018-03-31", true},
      {"2018-06-30", "", "2018-06-30", "2018-03-31", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trava + " / " + c.diario);
    db_->execute("UPDATE TABEMPRESA SET TRAVA = ?, TRAVADIARIO = ? WHERE EMPRESA = 2",
                 {dateOrNull(c.trava), dateOrNull(c.diario)});
    // CADCLI locks are set before each case and must be null afterwards, so the advance clears
    // them every time.
    db_->execute("UPDATE CADCLI SET TRAVA = '2018-01-31', TRAVADIARIO = '2018-01-31'");
    EXPECT_EQ(incorporation::AdvanceEntityLocks(*dm_, 2, {2018, 3, 31}), c.told);
    auto row = db_->queryOne("SELECT TRAVA, TRAVADIARIO FROM TABEMPRESA WHERE EMPRESA = 2");
    EXPECT_EQ((*row)[0].asText(), c.travaAfter);
    EXPECT_EQ((*row)[1].asText(), c.diarioAfter);
    auto client = db_->queryOne("SELECT TRAVA, TRAVADIARIO FROM CADCLI");
    EXPECT_TRUE((*client)[0].isNull() && (*client)[1].isNull());
  }
}

TEST_F(LockAdvance, AMovedJournalLockIsAnnouncedAfterTheRun) {
  start();
  // With both locks at Feb 28, generating month 3 with "sim" ends with a warning owned by the
  // application that names the new journal lock date.
  db_->execute(
      "UPDATE TABEMPRESA SET TRAVA = '2018-02-28', TRAVADIARIO = '2018-02-28' WHERE EMPRESA = 2");
  chooseMonth(3);
  ui = ui::ScriptedUi({"sim"});
  form_->btngerarClick();
  ui::Message last = ui.messages().back();
  EXPECT_EQ(ui::transcriptLine(last),
            "[SEGURANÇA AUDESP] Trava de segurança contra alterações no DIÁRIO-AUDESP foi "
            "alterada até \"31/03/2018\"!");
  EXPECT_EQ(last.icon, ui::Icon::Warning);
  EXPECT_EQ(last.owner, ui::Owner::application());
}

TEST_F(LockAdvance, TheGuardPutsTheEntityLockBackOnEveryWayOut) {
  start();
  db_->execute("UPDATE TABEMPRESA SET TRAVA = '2018-02-28' WHERE EMPRESA = 2");
  auto trava = [&] {
    return (*db_->queryOne("SELECT TRAVA FROM TABEMPRESA WHERE EMPRESA = 2"))[0];
  };
  try {
    // While the guard lives, TRAVA is null. Leaving by the exception brings back Feb 28.
    incorporation::EntityLockGuard lock(*dm_, incorporation::EntityCode{2});
    EXPECT_TRUE(trava().isNull());
    throw std::runtime_error("falha na escrita");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(trava().asText(), "2018-02-28");
  {
    // After an explicit restore() and the end of scope, TRAVA is still Feb 28.
    incorporation::EntityLockGuard lock(*dm_, incorporation::EntityCode{2});
    lock.restore();
  }
  EXPECT_EQ(trava().asText(), "2018-02-28");
}

}  // namespace
}  // namespace incorpora::testing
