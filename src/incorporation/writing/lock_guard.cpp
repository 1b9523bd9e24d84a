#include "incorporation/writing/lock_guard.h"

#include "app/tdm.h"
#include "common/entity_locks.h"
#include "platform/db/transaction.h"

namespace incorpora::incorporation {

EntityLockGuard::EntityLockGuard(app::TDM& dm, std::string empresa, EntityLock lock)
    : dm_(dm), empresa_(std::move(empresa)), lock_(lock) {
  if (lock_ == EntityLock::Journal) {
    ReleaseJournalLock(dm_.Conexao.db(), empresa_, saved_);
  } else {
    ReleaseEntityLock(dm_.Conexao.db(), empresa_, saved_);
  }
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
  if (saved_.empty()) return;
  if (lock_ == EntityLock::Journal) {
    RestoreJournalLock(dm_.Conexao.db(), empresa_, saved_);
  } else {
    RestoreEntityLock(dm_.Conexao.db(), empresa_, saved_);
  }
}

void BookWithEntityUnlocked(app::TDM& dm, const std::string& empresa,
                            const std::function<void()>& work) {
  db::Transaction scope(dm.Conexao.db());
  {
    EntityLockGuard lock(dm, empresa);
    work();
    lock.restore();
  }
  scope.commit();
}

}  // namespace incorpora::incorporation
