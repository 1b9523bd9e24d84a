#pragma once

#include <functional>
#include <string>

#include "incorporation/run/entity_code.h"

namespace incorpora::app {
class TDM;
}

namespace incorpora::incorporation {

// The lock dates of an entity: its books (TABEMPRESA.TRAVA) or its journal (TRAVADIARIO).
enum class EntityLock { Books, Journal };

// Lifts an entity's lock date for the writes of one booking and puts it back on every way out;
// made inside the booking's transaction.
class EntityLockGuard {
 public:
  EntityLockGuard(app::TDM& dm, const EntityCode& entity, EntityLock lock = EntityLock::Books);
  ~EntityLockGuard();
  EntityLockGuard(const EntityLockGuard&) = delete;
  EntityLockGuard& operator=(const EntityLockGuard&) = delete;

  // Puts the lock back now, letting a failure be seen.
  void restore();

 private:
  app::TDM& dm_;
  std::string empresa_;  // as the lock statements take it
  EntityLock lock_;
  std::string saved_;
  bool restored_ = false;
};

// One booking: work runs in a transaction with the entity's lock lifted; the lock is put back
// and the transaction committed when work returns, and everything is undone when it throws.
void BookWithEntityUnlocked(app::TDM& dm, const EntityCode& entity,
                            const std::function<void()>& work);

}  // namespace incorpora::incorporation
