/*
 * Keeps every row a dataset ever had in records_, indexed by its id, plus natural_, the ordered
 * list of rows still present. Each row holds its current packed values and, while modified or
 * deleted, the values it was read with. Editing adds, modifies and removes rows. Applying and
 * reconciling then settle, revert, correct, rebase or refresh single rows, or merge or revert them
 * all. Dropped rows stay in records_ as dead tombstones, so ids are never reused and stay valid to
 * index.
 */
#include "platform/dataset/change_log.h"

#include <algorithm>

namespace incorpora::dataset {

ChangeLog::Id ChangeLog::add(PackedRow values, RowStatus status) {
  return insertAt(natural_.size(), std::move(values), status);
}

ChangeLog::Id ChangeLog::insertAt(std::size_t at, PackedRow values, RowStatus status) {
  // The id is the record's index, so ids grow in creation order no matter where the row sits in
  // the natural order.
  Id id = static_cast<Id>(records_.size());
  records_.push_back({std::move(values), {}, status, false});
  natural_.insert(natural_.begin() + static_cast<std::ptrdiff_t>(at), id);
  return id;
}

void ChangeLog::modify(Id id, PackedRow values, bool logged) {
  Record& r = records_[id];
  // A dropped row ignores further changes.
  if (r.dead) return;
  // The original is captured only on the first logged change, so a second edit of a Modified row
  // still keeps the values first read. An unlogged change only replaces the current values.
  if (logged && r.status == RowStatus::Unmodified) {
    r.original = std::move(r.current);
    r.status = RowStatus::Modified;
  }
  r.current = std::move(values);
}

void ChangeLog::remove(Id id, bool logged) {
  Record& r = records_[id];
  if (r.dead) return;
  // An Inserted row never reached the database, so there is nothing to delete there; it goes at
  // once.
  if (r.status == RowStatus::Inserted || !logged) {
    drop(id);
    return;
  }
  // A Modified row already holds its original; an Unmodified one copies its current values as the
  // original before it is marked deleted.
  if (r.status == RowStatus::Unmodified) r.original = r.current;
  r.status = RowStatus::Deleted;
}

void ChangeLog::settle(Id id, const std::vector<db::Value>& written) {
  Record& r = records_[id];
  if (r.status == RowStatus::Deleted) {
    drop(id);
    return;
  }
  r.current = PackedRow(written);
  r.original = {};
  r.status = RowStatus::Unmodified;
}

void ChangeLog::revert(Id id) {
  Record& r = records_[id];
  if (r.status == RowStatus::Inserted) {
    drop(id);
  } else if (r.status != RowStatus::Unmodified) {
    r.current = std::move(r.original);
    r.original = {};
    r.status = RowStatus::Unmodified;
  }
}

void ChangeLog::correct(Id id, const std::vector<db::Value>& values) {
  if (records_[id].status != RowStatus::Deleted) records_[id].current = PackedRow(values);
}

void ChangeLog::rebase(Id id, const std::vector<db::Value>& current,
                       const std::vector<db::Value>& original) {
  records_[id].current = PackedRow(current);
  records_[id].original = PackedRow(original);
}

void ChangeLog::refresh(Id id, const std::vector<db::Value>& values) {
  Record& r = records_[id];
  r.current = PackedRow(values);
  r.original = {};
  r.status = RowStatus::Unmodified;
}

void ChangeLog::mergeAll() {
  // The loop works on a copy because drop erases from natural_ while iterating.
  for (Id id : std::vector<Id>(natural_)) {
    if (records_[id].status == RowStatus::Deleted) {
      drop(id);
    } else {
      records_[id].original = {};
      records_[id].status = RowStatus::Unmodified;
    }
  }
}

void ChangeLog::revertAll() {
  for (Id id : std::vector<Id>(natural_)) revert(id);
}

std::size_t ChangeLog::naturalPos(Id id) const {
  // This is a linear search over the natural order.
  return static_cast<std::size_t>(std::find(natural_.begin(), natural_.end(), id) -
                                  natural_.begin());
}

std::vector<ChangeLog::Id> ChangeLog::pending() const {
  std::vector<Id> ids;
  // The loop walks records_ by id, which is creation order. Deleted rows are still live until
  // settled, so they are included.
  for (Id id = 0; id < records_.size(); ++id)
    if (!records_[id].dead && records_[id].status != RowStatus::Unmodified) ids.push_back(id);
  return ids;
}

int ChangeLog::changeCount() const {
  // Only rows in the natural order count; dropped rows have already left it.
  return static_cast<int>(std::count_if(natural_.begin(), natural_.end(), [&](Id id) {
    return records_[id].status != RowStatus::Unmodified;
  }));
}

void ChangeLog::drop(Id id) {
  // The record is kept as a dead tombstone with its values freed, so other ids stay valid.
  natural_.erase(natural_.begin() + static_cast<std::ptrdiff_t>(naturalPos(id)));
  Record& r = records_[id];
  r.dead = true;
  r.current = {};
  r.original = {};
}

}  // namespace incorpora::dataset
