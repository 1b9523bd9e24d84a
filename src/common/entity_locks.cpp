/*
 * Lifts and puts back an entity's lock dates in TABEMPRESA, TRAVA and TRAVADIARIO, through one
 * pair of helpers that take the column's name. A release clears the column and returns its old
 * date as "DD/MM/YYYY" text in `saved`. The matching restore takes that text and writes it back
 * only if the column is still null or holds an earlier date. Each call parses the entity number
 * first, so a malformed number throws before any statement runs.
 */
#include "common/entity_locks.h"

#include <charconv>
#include <stdexcept>

#include "common/dates.h"
#include "common/text_helpers.h"
#include "platform/db/connection.h"

namespace incorpora {

namespace {

std::int64_t EntityNumber(const std::string& empresa) {
  std::string text = Trim(empresa);
  std::int64_t number = 0;
  // from_chars accepts a leading minus but no plus sign, and the end check refuses text such as
  // "12a".
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    throw std::invalid_argument("'" + empresa + "' is not a valid integer value");
  }
  return number;
}

// One statement each way: the lift clears the lock and hands back the date it held (a row
// with a null when there was none to clear); the restore writes only a saved date later than
// the current one.
void ReleaseLock(db::Connection& connection, const std::string& column, const std::string& empresa,
                 std::string& saved) {
  std::int64_t number = EntityNumber(empresa);
  db::ExecResult lifted =
      connection.execute("UPDATE TABEMPRESA SET " + column + " = NULL WHERE EMPRESA = ? AND " +
                             column + " IS NOT NULL RETURNING OLD." + column,
                         {number});
  // Cleared before the check, so when no row comes back (no lock set, or no such entity) `saved`
  // stays empty and the later restore does nothing.
  saved.clear();
  if (lifted.returned && !(*lifted.returned)[0].isNull())
    saved = FormatDate((*lifted.returned)[0].asDate());
}

void RestoreLock(db::Connection& connection, const std::string& column, const std::string& empresa,
                 const std::string& saved) {
  std::int64_t number = EntityNumber(empresa);
  if (saved.empty()) return;
  std::optional<text::Date> savedDate = ParseDate(saved);
  if (!savedDate) throw std::invalid_argument("'" + saved + "' is not a valid date");
  // A saved date earlier than or equal to the current one leaves the column as it is, so a lock
  // moved forward meanwhile survives.
  connection.execute("UPDATE TABEMPRESA SET " + column + " = ? WHERE EMPRESA = ? AND (" + column +
                         " IS NULL OR " + column + " < ?)",
                     {*savedDate, number, *savedDate});
}

}  // namespace

bool LockIsPerEntity() { return true; }

void ReleaseEntityLock(db::Connection& connection, const std::string& empresa, std::string& saved) {
  ReleaseLock(connection, "TRAVA", empresa, saved);
}

void RestoreEntityLock(db::Connection& connection, const std::string& empresa,
                       const std::string& saved) {
  RestoreLock(connection, "TRAVA", empresa, saved);
}

void ReleaseJournalLock(db::Connection& connection, const std::string& empresa,
                        std::string& saved) {
  ReleaseLock(connection, "TRAVADIARIO", empresa, saved);
}

void RestoreJournalLock(db::Connection& connection, const std::string& empresa,
                        const std::string& saved) {
  RestoreLock(connection, "TRAVADIARIO", empresa, saved);
}

}  // namespace incorpora
