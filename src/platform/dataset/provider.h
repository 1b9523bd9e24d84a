#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dataset/dataset.h"
#include "platform/db/connection.h"

namespace incorpora::dataset {

// How UPDATE and DELETE find the row: by every compared column's original value (the default),
// or by the key columns only. Either way the WHERE has one shape per table, null-safe.
enum class UpdateMode { WhereAll, KeyOnly };

// One changed row as the provider writes it: old and new values and the columns' roles for this
// row. The before-write hook may change new values and roles, or write the row itself.
class UpdateRecord {
 public:
  UpdateKind kind() const { return kind_; }
  const std::vector<FieldDef>& fields() const { return fields_; }
  // Insert: null. Modify, Delete: the value as read.
  const db::Value& oldValue(std::string_view name) const { return old_[index(name)]; }
  // Delete: the value as read.
  const db::Value& newValue(std::string_view name) const { return new_[index(name)]; }
  void setNewValue(std::string_view name, const db::Value& value);
  void setRole(std::string_view name, Role role) { fields_[index(name)].flags = flagsFor(role); }
  ProviderFlags& flags(std::string_view name) { return fields_[index(name)].flags; }
  // A hook that wrote the row by itself sets this; the provider then writes nothing.
  bool applied = false;

 private:
  friend class Provider;
  int index(std::string_view name) const;
  UpdateKind kind_ = UpdateKind::Insert;
  std::vector<FieldDef> fields_;
  std::vector<db::Value> old_;
  std::vector<db::Value> new_;
};

// Reads a dataset from a statement and writes its change log back as INSERT, UPDATE and DELETE
// statements with parameters. Values the database assigns on insert come back into the rows.
class Provider {
 public:
  explicit Provider(db::Connection& connection, std::string commandText = {});

  db::Connection& connection() { return conn_; }
  std::string commandText;
  db::Params params;
  UpdateMode updateMode = UpdateMode::WhereAll;
  // The table written; empty: the table of the query's first column.
  std::string tableName;

  // Before each changed row is written.
  std::function<void(UpdateRecord&)> beforeUpdateRecord;
  // After a row failed, before the dataset's reconcile handler.
  std::function<void(const UpdateRecord&, const std::exception&)> onUpdateError;

  // Writes the change log in a transaction scope of its own: the connection's transaction when
  // none is open (committed here), a savepoint inside the caller's otherwise (released here, and
  // committed by the caller). maxErrors: 0 stops at the first failed row, -1 tries every row;
  // more failures than maxErrors write nothing. Written rows leave the log once the scope ended
  // well, so the log says what the database holds; failed rows go to the reconcile handler.
  // Returns the failed rows.
  int apply(Dataset& ds, int maxErrors);

 private:
  friend class Dataset;
  struct Failure {
    ChangeLog::Id id;
    UpdateRecord rec;
    std::exception_ptr error;
  };
  struct Batch {
    std::vector<std::pair<ChangeLog::Id, std::vector<db::Value>>> written;
    std::vector<Failure> failures;
    bool stopped = false;
  };
  void fill(Dataset& ds);
  UpdateRecord recordFor(const Dataset& ds, ChangeLog::Id id) const;
  Batch writeRows(const Dataset& ds, const std::string& table, int maxErrors);
  void settle(Dataset& ds, const Batch& batch) const;
  void reconcile(Dataset& ds, std::vector<Failure>& failures, const std::string& table);
  void write(UpdateRecord& rec, const std::string& table);
  void insert(UpdateRecord& rec, const std::string& table);
  std::optional<std::vector<db::Value>> reread(const UpdateRecord& rec, const std::string& table);
  std::string whereClause(const UpdateRecord& rec, db::Params& params, bool keyOnly) const;
  void markPrimaryKey(std::vector<FieldDef>& fields, const std::vector<db::Column>& columns,
                      const std::vector<std::string>& tables);
  std::string table() const;

  db::Connection& conn_;
  std::string queryTable_;                // the first column's table, from the last fill
  std::vector<std::string> fieldTables_;  // each field's table, from the last fill
};

}  // namespace incorpora::dataset
