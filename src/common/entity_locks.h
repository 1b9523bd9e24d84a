#pragma once

#include <string>

namespace incorpora::db {
class Connection;
}

namespace incorpora {

// The lock dates are always kept per entity (TABEMPRESA), never installation-wide.
bool LockIsPerEntity();

// Clears the entity's TRAVA, giving back its value as "DD/MM/YYYY" (empty when there was none).
void ReleaseEntityLock(db::Connection& connection, const std::string& empresa, std::string& saved);
// Puts a saved TRAVA back, unless someone has set a later one meanwhile.
void RestoreEntityLock(db::Connection& connection, const std::string& empresa,
                       const std::string& saved);
// The same for the journal's lock, TRAVADIARIO.
void ReleaseJournalLock(db::Connection& connection, const std::string& empresa, std::string& saved);
void RestoreJournalLock(db::Connection& connection, const std::string& empresa,
                        const std::string& saved);

}  // namespace incorpora
