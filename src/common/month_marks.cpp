/*
 * Records, per entity and month, whether a run finished, in INCORPORACAO_MES, together with the
 * folder of the file set the run read. MarkMonth creates the table, and the PASTA column on older
 * tables, before it writes. The readers instead check the catalogue and treat a missing table or
 * column as no marks.
 */
#include "common/month_marks.h"

#include <string>

#include "common/catalogue.h"

namespace incorpora {
namespace {

constexpr const char* kTable = "INCORPORACAO_MES";

}  // namespace

// Two runs of different entities may both find it, or its folder column, missing: the loser
// finds them made.
void CreateMonthMarksTable(db::Connection& db) {
  if (!TableExists(db, kTable)) {
    try {
      db.execute(std::string("CREATE TABLE ") + kTable +
                 " (EMPRESA INTEGER NOT NULL, MES INTEGER NOT NULL, SITUACAO VARCHAR(1) NOT NULL, "
                 "PASTA VARCHAR(1000))");
    } catch (const db::Error&) {
      if (!TableExists(db, kTable)) throw;
    }
  }
  if (ColumnExists(db, kTable, "PASTA")) return;
  try {
    db.execute(std::string("ALTER TABLE ") + kTable + " ADD PASTA VARCHAR(1000)");
  } catch (const db::Error&) {
    if (!ColumnExists(db, kTable, "PASTA")) throw;
  }
}

void MarkMonth(db::Connection& db, std::int64_t empresa, int month, MonthState state,
               const std::string& folder) {
  CreateMonthMarksTable(db);
  // UPDATE OR INSERT with MATCHING keeps one row per entity and month, so marking a month again
  // replaces its state and folder.
  db.execute(std::string("UPDATE OR INSERT INTO ") + kTable +
                 " (EMPRESA, MES, SITUACAO, PASTA) VALUES (?, ?, ?, ?) MATCHING (EMPRESA, MES)",
             {empresa, month, state == MonthState::Finished ? "F" : "I", folder});
}

std::string MarkedFolder(db::Connection& db, std::int64_t empresa, int month) {
  // A table made before the PASTA column has no folder to give, so the answer is empty.
  if (!TableExists(db, kTable) || !ColumnExists(db, kTable, "PASTA")) return {};
  auto row =
      db.queryOne(std::string("SELECT PASTA FROM ") + kTable + " WHERE EMPRESA = ? AND MES = ?",
                  {empresa, month});
  // A null folder also reads as empty.
  return row && !(*row)[0].isNull() ? (*row)[0].asText() : std::string();
}

void ClearMonthMark(db::Connection& db, std::int64_t empresa, int month) {
  if (!TableExists(db, kTable)) return;
  db.execute(std::string("DELETE FROM ") + kTable + " WHERE EMPRESA = ? AND MES = ?",
             {empresa, month});
}

std::map<int, MonthState> MonthMarks(db::Connection& db, std::int64_t empresa) {
  std::map<int, MonthState> marks;
  if (!TableExists(db, kTable)) return marks;
  for (auto rs = db.query(std::string("SELECT MES, SITUACAO FROM ") + kTable + " WHERE EMPRESA = ?",
                          {empresa});
       rs.next();)
    marks[static_cast<int>(rs[0].asInt())] =
        rs[1].asText() == "F" ? MonthState::Finished : MonthState::Unfinished;
  return marks;
}

}  // namespace incorpora
