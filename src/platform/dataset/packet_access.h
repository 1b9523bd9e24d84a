/*
 * Gives the packet reader and writer direct access to a Dataset's record store, natural order list
 * and view. Records are addressed by their index in store_, and natural_ lists record ids in the
 * order they were added. setCurrent and markDeleted apply change-log entries to records added
 * earlier, turning loaded values into original values as needed. finish rebuilds the view and
 * moves to the first row.
 */
#pragma once

#include <functional>
#include <vector>

#include "platform/dataset/dataset.h"

namespace incorpora::dataset {

// The packet reader's and writer's way to a dataset's records and change log.
class PacketAccess {
 public:
  static void addRecord(Dataset& ds, std::vector<db::Value> current,
                        std::vector<db::Value> original, RowStatus status) {
    Dataset::Record r;
    r.current = std::move(current);
    r.original = std::move(original);
    r.status = status;
    // The id is the store index the record is about to take, so the natural_ entry and the store
    // stay in step.
    ds.natural_.push_back(static_cast<std::uint32_t>(ds.store_.size()));
    ds.store_.push_back(std::move(r));
  }
  static void setCurrent(Dataset& ds, std::size_t record, std::vector<db::Value> current) {
    Dataset::Record& r = ds.store_[record];
    // Dead records ignore further changes.
    if (r.dead) return;
    // Only the first change of an unmodified record keeps its values as the original. Later
    // changes replace current alone, and Inserted or Modified keep their status.
    if (r.status == RowStatus::Unmodified) {
      r.original = std::move(r.current);
      r.status = RowStatus::Modified;
    }
    r.current = std::move(current);
  }
  static void markDeleted(Dataset& ds, std::size_t record) {
    Dataset::Record& r = ds.store_[record];
    if (r.dead) return;
    // An inserted record has nothing to log, so deleting it drops it entirely.
    if (r.status == RowStatus::Inserted) {
      ds.dropRecord(static_cast<std::uint32_t>(record));
      return;
    }
    // A modified record already holds its original; an unmodified one copies its current values,
    // so the log keeps what was deleted.
    if (r.status == RowStatus::Unmodified) r.original = r.current;
    r.status = RowStatus::Deleted;
  }
  // The number of store entries, which bounds the record indexes setCurrent and markDeleted
  // accept.
  static std::size_t recordCount(const Dataset& ds) { return ds.store_.size(); }
  static void finish(Dataset& ds) {
    ds.rebuildView();
    ds.first();
  }
  // Every live record in natural order: current values, original values, status.
  static void forEach(const Dataset& ds,
                      const std::function<void(const std::vector<db::Value>&,
                                               const std::vector<db::Value>&, RowStatus)>& fn) {
    for (std::uint32_t id : ds.natural_) {
      const Dataset::Record& r = ds.store_[id];
      fn(r.current, r.original, r.status);
    }
  }
};

}  // namespace incorpora::dataset
