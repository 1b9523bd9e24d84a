#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/dataset/packed_row.h"
#include "platform/db/value.h"

namespace incorpora::dataset {

enum class RowStatus { Unmodified, Inserted, Modified, Deleted };

// A dataset's rows and the log of their changes: each row's current values and, while it is
// modified or deleted, the values it was read with. Rows keep their id for their whole life;
// the natural order lists the live ones (deleted rows included, until the log lets them go).
// Everything that changes a row or its status goes through here: editing, packets, providers.
class ChangeLog {
 public:
  using Id = std::uint32_t;

  // A new row at natural position `at` (the end by default).
  Id add(PackedRow values, RowStatus status);
  Id add(const std::vector<db::Value>& values, RowStatus status) {
    return add(PackedRow(values), status);
  }
  Id insertAt(std::size_t at, PackedRow values, RowStatus status);
  Id insertAt(std::size_t at, const std::vector<db::Value>& values, RowStatus status) {
    return insertAt(at, PackedRow(values), status);
  }
  // New current values. A logged change of an unmodified row keeps the values it was read with.
  void modify(Id id, PackedRow values, bool logged = true);
  void modify(Id id, const std::vector<db::Value>& values, bool logged = true) {
    modify(id, PackedRow(values), logged);
  }
  // An inserted row, or one removed without logging, goes at once; any other is marked deleted.
  void remove(Id id, bool logged = true);

  // The database now holds the row as `written`: it leaves the log (a deleted row goes away).
  void settle(Id id, const std::vector<db::Value>& written);
  // The change is dropped: an inserted row goes away, any other takes back its original values.
  void revert(Id id);
  // The change stays pending with other values (a reconcile handler's correction).
  void correct(Id id, const std::vector<db::Value>& values);
  // The change stays pending against another original (the database's current row).
  void rebase(Id id, const std::vector<db::Value>& current, const std::vector<db::Value>& original);
  // The row is what the database holds now and has no change.
  void refresh(Id id, const std::vector<db::Value>& values);
  void mergeAll();
  void revertAll();

  bool live(Id id) const { return !records_[id].dead; }
  RowStatus status(Id id) const { return records_[id].status; }
  // The current values, read one by one without unpacking the row.
  const PackedRow& row(Id id) const { return records_[id].current; }
  std::vector<db::Value> current(Id id) const { return records_[id].current.values(); }
  // Modified or deleted rows: the values as read; empty otherwise.
  std::vector<db::Value> original(Id id) const { return records_[id].original.values(); }
  const std::vector<Id>& natural() const { return natural_; }
  std::size_t naturalPos(Id id) const;
  // Rows with a pending insert, modification or delete, in the order they were created.
  std::vector<Id> pending() const;
  int changeCount() const;

 private:
  struct Record {
    PackedRow current;
    PackedRow original;
    RowStatus status = RowStatus::Unmodified;
    bool dead = false;
  };
  void drop(Id id);

  std::vector<Record> records_;
  std::vector<Id> natural_;
};

}  // namespace incorpora::dataset
