/*
 * Lifts an entity's books or journal lock through the release call, which fills saved_ with what
 * was there. The matching restore call puts it back, at most once. BookWithEntityUnlocked nests
 * the guard inside a transaction so the lock is back in place before the commit.
 */
#include "incorporation/writing/lock_guard.h"

#include "app/tdm.h"
#include "common/entity_locks.h"
#include "platform/db/transaction.h"

namespace incorpora::incorporation {

EntityLockGuard::EntityLockGuard(app::TDM& dm, const EntityCode& entity, EntityLock lock)
    : dm_(dm), empresa_(entity.text()), lock_(lock) {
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
  // restored_ is set first, so the destructor never retries after a failed restore. An empty
  // saved_ means there is nothing to put back.
  restored_ = true;
  if (saved_.empty()) return;
  if (lock_ == EntityLock::Journal) {
    RestoreJournalLock(dm_.Conexao.db(), empresa_, saved_);
  } else {
    RestoreEntityLock(dm_.Conexao.db(), empresa_, saved_);
  }
}

void BookWithEntityUnlocked(app::TDM& dm, const EntityCode& entity,
                            const std::function<void()>& work) {
  db::Transaction scope(dm.Conexao.db());
  {
    EntityLockGuard lock(dm, entity);
    work();
    lock.restore();
  }
  scope.commit();
}

}  // namespace incorpora::incorporation
