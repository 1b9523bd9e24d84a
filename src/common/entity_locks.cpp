#include "common/entity_locks.h"

#include <charconv>
#include <stdexcept>

#include "app/tdm.h"
#include "common/dates.h"
#include "common/text_helpers.h"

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
std::string ReadLock(app::TDM& dm, const std::string& column, std::int64_t empresa) {
  dataset::Dataset& cds =
      dm.OpenCDSAUX("SELECT " + column + " FROM TABEMPRESA WHERE EMPRESA = ?", {empresa});
  if (cds.isEmpty() || cds.value(0).isNull()) return {};
  return FormatDate(cds.value(0).asDate());
}

void ReleaseLock(app::TDM& dm, const std::string& column, const std::string& empresa,
                 std::string& saved) {
  std::int64_t number = EntityNumber(empresa);
  saved = ReadLock(dm, column, number);
  if (!saved.empty()) {
    dm.qrAtualiza.ExecSQL("UPDATE TABEMPRESA SET " + column + " = NULL WHERE EMPRESA = ?",
                          {number});
  }
}

void RestoreLock(app::TDM& dm, const std::string& column, const std::string& empresa,
                 const std::string& saved) {
  std::int64_t number = EntityNumber(empresa);
  // A lock that is not set reads as the zero date, before any saved one.
  std::optional<text::Date> current = ParseDate(ReadLock(dm, column, number));
  if (saved.empty()) return;
  std::optional<text::Date> savedDate = ParseDate(saved);
  if (!savedDate) throw std::invalid_argument("'" + saved + "' is not a valid date");
  if (!current || *savedDate >= *current) {
    dm.qrAtualiza.ExecSQL("UPDATE TABEMPRESA SET " + column + " = ? WHERE EMPRESA = ?",
                          {*savedDate, number});
  }
}

}  // namespace

bool LockIsPerEntity() { return true; }

void ReleaseEntityLock(app::TDM& dm, const std::string& empresa, std::string& saved) {
  ReleaseLock(dm, "TRAVA", empresa, saved);
}

void RestoreEntityLock(app::TDM& dm, const std::string& empresa, const std::string& saved) {
  RestoreLock(dm, "TRAVA", empresa, saved);
}

void ReleaseJournalLock(app::TDM& dm, const std::string& empresa, std::string& saved) {
  ReleaseLock(dm, "TRAVADIARIO", empresa, saved);
}

void RestoreJournalLock(app::TDM& dm, const std::string& empresa, const std::string& saved) {
  RestoreLock(dm, "TRAVADIARIO", empresa, saved);
}

}  // namespace incorpora
