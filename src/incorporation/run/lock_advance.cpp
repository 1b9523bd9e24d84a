/*
 * Moves an entity's two lock dates up to a run's month end and clears the installation-wide locks.
 * A helper turns null lock columns into empty dates, so a missing lock always allows the move.
 */
#include "incorporation/run/lock_advance.h"

#include <algorithm>
#include <optional>

#include "app/tdm.h"
#include "common/shared_rows.h"

namespace incorpora::incorporation {
namespace {

std::optional<text::Date> dateOf(const db::Value& value) {
  if (value.isNull()) return std::nullopt;
  return value.asDate();
}

}  // namespace

bool AdvanceEntityLocks(app::TDM& dm, std::int64_t empresa, const text::Date& monthEnd) {
  dataset::Dataset& entity = dm.OpenCdsEnt(empresa);
  bool moved = false;
  if (!entity.isEmpty()) {
    std::optional<text::Date> trava = dateOf(entity.value("TRAVA"));
    std::optional<text::Date> journal = dateOf(entity.value("TRAVADIARIO"));
    // For example: TRAVA at the end of May, no journal lock and a run for March. TRAVA stays at
    // May's end, TRAVADIARIO becomes March's end, and the result is false because no journal lock
    // existed.
    if (!journal || monthEnd >= *journal) {
      text::Date newTrava = trava ? std::max(*trava, monthEnd) : monthEnd;
      dm.qrAtualiza.ExecSQL("UPDATE TABEMPRESA SET TRAVA = ?, TRAVADIARIO = ? WHERE EMPRESA = ?",
                            {newTrava, monthEnd, empresa});
      moved = journal.has_value();
    }
  }
  // An empty entity dataset skips the update, but the shared locks below are still cleared.
  entity.close();
  // Every entity's run clears the installation-wide locks: two may end at once.
  UpdateSharedRow(dm.Conexao.db(), " UPDATE CADCLI SET TRAVA = NULL, TRAVADIARIO = NULL ");
  return moved;
}

}  // namespace incorpora::incorporation
