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
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    throw std::invalid_argument("'" + empresa + "' is not a valid integer value");
  }
  return number;
}

// The lock column's value as "DD/MM/YYYY"; empty when null or when the entity has no row.
std::string ReadLock(db::Connection& connection, const std::string& column, std::int64_t empresa) {
  std::optional<db::Row> row =
      connection.queryOne("SELECT " + column + " FROM TABEMPRESA WHERE EMPRESA = ?", {empresa});
  if (!row || (*row)[0].isNull()) return {};
  return FormatDate((*row)[0].asDate());
}

void ReleaseLock(db::Connection& connection, const std::string& column, const std::string& empresa,
                 std::string& saved) {
  std::int64_t number = EntityNumber(empresa);
  saved = ReadLock(connection, column, number);
  if (!saved.empty()) {
    connection.execute("UPDATE TABEMPRESA SET " + column + " = NULL WHERE EMPRESA = ?", {number});
  }
}

void RestoreLock(db::Connection& connection, const std::string& column, const std::string& empresa,
                 const std::string& saved) {
  std::int64_t number = EntityNumber(empresa);
  if (saved.empty()) return;
  std::optional<text::Date> savedDate = ParseDate(saved);
  if (!savedDate) throw std::invalid_argument("'" + saved + "' is not a valid date");
  // A lock that is not set reads as the zero date, before any saved one; a lock that already
  // holds the saved date is left unwritten.
  std::optional<text::Date> current = ParseDate(ReadLock(connection, column, number));
  if (!current || *savedDate > *current) {
    connection.execute("UPDATE TABEMPRESA SET " + column + " = ? WHERE EMPRESA = ?",
                       {*savedDate, number});
  }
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
