#pragma once

#include <string>

namespace incorpora::app {
class TDM;
}

namespace incorpora {

// The lock dates are always kept per entity (TABEMPRESA), never installation-wide.
bool LockIsPerEntity();

// Clears the entity's TRAVA, giving back its value as "DD/MM/YYYY" (empty when there was none).
void ReleaseEntityLock(app::TDM& dm, const std::string& empresa, std::string& saved);
// Puts a saved TRAVA back, unless someone has set a later one meanwhile.
void RestoreEntityLock(app::TDM& dm, const std::string& empresa, const std::string& saved);
// The same for the journal's lock, TRAVADIARIO.
void ReleaseJournalLock(app::TDM& dm, const std::string& empresa, std::string& saved);
void RestoreJournalLock(app::TDM& dm, const std::string& empresa, const std::string& saved);

}  // namespace incorpora
