#include "incorporation/lock_guard.h"

#include "app/tdm.h"
#include "common/entity_locks.h"

namespace incorpora::incorporation {

EntityLockGuard::EntityLockGuard(app::TDM& dm, std::string empresa)
    : dm_(dm), empresa_(std::move(empresa)) {
  ReleaseEntityLock(dm_.Conexao.db(), empresa_, saved_);
}

EntityLockGuard::~EntityLockGuard() {
  if (restored_) return;
  try {
    restore();
  } catch (...) {
    // The booking's transaction is being undone, and the lift with it.
  }
}

void EntityLockGuard::restore() {
  restored_ = true;
  if (!saved_.empty()) RestoreEntityLock(dm_.Conexao.db(), empresa_, saved_);
}

}  // namespace incorpora::incorporation
