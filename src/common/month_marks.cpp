#include "common/month_marks.h"

#include <string>

#include "common/catalogue.h"

namespace incorpora {
namespace {

constexpr const char* kTable = "INCORPORACAO_MES";

}  // namespace

// Two runs of different entities may both find it missing: the loser finds it made.
void CreateMonthMarksTable(db::Connection& db) {
  if (TableExists(db, kTable)) return;
  try {
    db.execute(std::string("CREATE TABLE ") + kTable +
               " (EMPRESA INTEGER NOT NULL, MES INTEGER NOT NULL, SITUACAO VARCHAR(1) NOT NULL)");
  } catch (const db::Error&) {
    if (!TableExists(db, kTable)) throw;
  }
}

void MarkMonth(db::Connection& db, std::int64_t empresa, int month, MonthState state) {
  CreateMonthMarksTable(db);
  db.execute(std::string("UPDATE OR INSERT INTO ") + kTable +
                 " (EMPRESA, MES, SITUACAO) VALUES (?, ?, ?) "
                 "MATCHING (EMPRESA, MES)",
             {empresa, month, state == MonthState::Finished ? "F" : "I"});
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
