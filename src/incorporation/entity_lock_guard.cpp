#include "incorporation/entity_lock_guard.h"

#include "app/tdm.h"
#include "common/entity_locks.h"

namespace incorpora::incorporation {

EntityLockGuard::EntityLockGuard(app::TDM& dm, std::string empresa)
    : dm_(dm), empresa_(std::move(empresa)) {
  ReleaseEntityLock(dm_.Conexao.db(), empresa_, saved_);
}

EntityLockGuard::~EntityLockGuard() {
  if (restored_) return;
  // Leaving on an error: that error is the one to report.
  try {
    restore();
  } catch (...) {
  }
}

void EntityLockGuard::restore() {
  restored_ = true;
  RestoreEntityLock(dm_.Conexao.db(), empresa_, saved_);
}

}  // namespace incorpora::incorporation
