#pragma once

#include <string>

#include "platform/db/connection.h"

namespace incorpora {

// What a run is told when another run kept a row that both need for longer than a few waits.
inline constexpr const char* kSharedRowBusy =
    "Outra incorporação em andamento está gravando os mesmos registros comuns às entidades. "
    "Aguarde o término dela e tente novamente.";

// Runs a statement that changes a row that runs of other entities change too. Under read
// committed, a statement that waited for another run's change of the row fails with an update
// conflict once that run commits; it is run again and then sees the committed row. A conflict
// that stays (a deadlock) ends in kSharedRowBusy.
db::ExecResult UpdateSharedRow(db::Connection& db, const std::string& sql,
                               const db::Params& params = {});

// Makes the row that LockSharedRegisters locks; runs do it when they claim their entity.
void PrepareSharedRegisters(db::Connection& db);

// Serialises, among the runs on one database, the steps that look up a row that belongs to no
// entity and create it when it is missing (decrees, extra-budget registers with their units,
// allocation numbers and revenue codes, journal accounts): two runs doing it at once would both
// find it missing and write it twice, or under one key. Taken inside the step's transaction and
// held until that ends; a second run waits for it there.
void LockSharedRegisters(db::Connection& db);

}  // namespace incorpora
