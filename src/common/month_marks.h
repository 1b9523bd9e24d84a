#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/db/connection.h"

namespace incorpora {

// Where each month of an entity stands at the city hall: a run marks its month unfinished before
// its first change and finished when it reaches its end; an undo removes the mark. Kept in the
// module's own table, each change committed at once.
enum class MonthState { Unfinished, Finished };

// Creates the marks' table when absent; marking a month also makes it, for a database whose
// settings tables were made before it existed.
void CreateMonthMarksTable(db::Connection& db);

// `folder` names the file set the run read, as the person gave it.
void MarkMonth(db::Connection& db, std::int64_t empresa, int month, MonthState state,
               const std::string& folder);
// The folder of the file set the month's last run read; empty when unknown.
std::string MarkedFolder(db::Connection& db, std::int64_t empresa, int month);
void ClearMonthMark(db::Connection& db, std::int64_t empresa, int month);
// The entity's marked months; empty when none was ever marked (or the table is not there yet).
std::map<int, MonthState> MonthMarks(db::Connection& db, std::int64_t empresa);

}  // namespace incorpora
