#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dataset/change_log.h"
#include "platform/dataset/errors.h"
#include "platform/dataset/field.h"
#include "platform/dataset/filter.h"
#include "platform/dataset/sort_key.h"
#include "platform/db/value.h"

namespace incorpora::dataset {

class Provider;
class UpdateRecord;

enum class DatasetState { Browse, Edit, Insert };
enum class UpdateKind { Insert, Modify, Delete };

// What to do with a row the database refused (see Dataset::onReconcileError).
enum class ReconcileAction {
  Skip,     // leave the row and its change in the log, untouched
  Abort,    // as Skip for this row and every later failed row; no more handler calls
  Merge,    // take the database's current row as the original and keep the change pending
  Correct,  // keep the change pending with the values the handler set
  Cancel,   // drop the change: the row goes back to its original values
  Refresh,  // drop the change and take the database's current row (gone: the row goes away)
};

enum class PostErrorAction { Fail, Abort };

// A named index: fields "MES;CODLO"; descending applies to all fields, or only to those listed
// in descFields.
struct IndexDef {
  std::string name;
  std::string fields;
  bool descending = false;
  std::string descFields;
  bool caseInsensitive = false;
  bool unique = false;  // a post that repeats another row's key is refused
};

struct LocateOptions {
  bool caseInsensitive = false;
  bool partialKey = false;  // the last text value matches as a prefix
};

// A client dataset: typed fields, rows with a change log (original and current values of every
// changed row), a current row, a filter and an index over the visible rows.
// Null and the empty string are different values.
class Dataset {
 public:
  Dataset();
  ~Dataset();
  Dataset(Dataset&&) noexcept;
  Dataset& operator=(Dataset&&) noexcept;
  Dataset(const Dataset&) = delete;
  Dataset& operator=(const Dataset&) = delete;

  // ---- structure ----
  std::string name;  // names the dataset in error messages ("cdsDespes")
  // Fields are added before the first row.
  void addField(FieldDef def);
  const std::vector<FieldDef>& fields() const { return fields_; }
  int fieldCount() const { return static_cast<int>(fields_.size()); }
  // -1 when there is no such field; names match in any case.
  int findField(std::string_view name) const;
  bool hasField(std::string_view name) const { return findField(name) >= 0; }
  // Throws DatasetError "campo X não encontrado".
  int fieldIndex(std::string_view name) const;
  // For roles and the required flag; the type of a field does not change once it has rows.
  FieldDef& fieldDef(std::string_view name) { return fields_[fieldIndex(name)]; }
  // Drops fields and rows; keeps the filter, the index definitions, the provider and the
  // handlers, which apply again when the dataset is opened.
  void close();

  // ---- navigation over the visible rows (a pending edit is posted first) ----
  void first();
  void last();
  void next();
  void prior();
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  bool isEmpty() const { return view_.empty(); }
  int recordCount() const { return static_cast<int>(view_.size()); }
  int recNo() const;  // 1-based; 0 when empty
  void setRecNo(int recNo);

  // ---- the current row (its edit buffer while editing or inserting) ----
  db::Value value(int field) const;
  db::Value value(std::string_view name) const { return value(fieldIndex(name)); }
  // Only in Edit or Insert state; the value is converted to the field's type.
  void setValue(int field, const db::Value& v);
  void setValue(std::string_view name, const db::Value& v) { setValue(fieldIndex(name), v); }
  RowStatus rowStatus() const;

  // ---- editing ----
  DatasetState state() const { return state_; }
  void edit();
  void insert();  // a new row before the current one
  void append();  // a new row at the end
  void post();
  void cancel();
  void remove();  // deletes the current row

  // ---- change log ----
  bool logChanges = true;
  int changeCount() const { return log_.changeCount(); }
  void cancelUpdates();
  void mergeChangeLog() { log_.mergeAll(); }
  const ChangeLog& changeLog() const { return log_; }
  // Changes rows through the log (a provider settling what it wrote), then rebuilds the view;
  // the current row stays current while it is visible.
  void changeRows(const std::function<void(ChangeLog&)>& change);
  // Replaces fields and rows (a packet read, a query's result); the filter and the index apply
  // to them and the first row becomes current. A filter that does not fit the new fields throws
  // and leaves the dataset as it was; an index that does not fit leaves the natural order.
  void reset(std::vector<FieldDef> fields, ChangeLog rows);

  // The visible rows in the current order as a dataset of its own with these fields, every row
  // unmodified; the copy shares the rows' stored values. A pending edit is not in it.
  Dataset visibleCopy() const;

  // ---- filter ----
  // Parses and binds at once; throws FilterError and keeps the previous filter.
  void setFilter(const std::string& text);
  const std::string& filter() const { return filterText_; }
  void setFiltered(bool on);
  bool filtered() const { return filtered_; }

  // ---- indexes ----
  void setIndexFieldNames(const std::string& fields);  // "" returns to the natural order
  const std::string& indexFieldNames() const { return indexFieldNames_; }
  void addIndex(const IndexDef& def);
  void clearIndexes();
  void setIndexName(const std::string& name);  // "" returns to the natural order
  const std::vector<IndexDef>& indexes() const { return indexDefs_; }

  // ---- search among the visible rows ----
  // Moves to the first row (in the current order) whose fields "A;B" hold the values; a value is
  // converted to its field's type; null finds null. Uses the current index when it starts with
  // those fields, a scan otherwise.
  bool locate(const std::string& fields, const std::vector<db::Value>& values,
              LocateOptions options = {});
  // The result fields of that row, without moving; nothing when no row matches.
  std::optional<std::vector<db::Value>> lookup(const std::string& keyFields,
                                               const std::vector<db::Value>& keyValues,
                                               const std::string& resultFields) const;

  // ---- events ----
  std::function<void(Dataset&)> onNewRecord;  // defaults of a new row (not logged as changes)
  std::function<void(Dataset&)> afterInsert;
  std::function<void(Dataset&)> beforePost;
  // A failed Post (required field, a beforePost exception): Fail rethrows, Abort throws Abort.
  std::function<PostErrorAction(Dataset&, const std::exception&)> onPostError;
  // A row the database refused during applyUpdates; the record holds old and new values and
  // the action defaults to Skip.
  std::function<void(Dataset&, UpdateRecord&, const std::exception&, ReconcileAction&)>
      onReconcileError;

  // ---- provider ----
  void setProvider(Provider* provider) { provider_ = provider; }
  Provider* provider() const { return provider_; }
  // Replaces fields and rows with the provider's query result.
  void open();
  // Writes the change log through the provider; returns the number of rows that failed.
  int applyUpdates(int maxErrors);

 private:
  void browseMode();
  void checkRow() const;
  bool visible(std::uint32_t id) const;
  void rebuildView();
  void bindFilter();
  void placeInView(std::uint32_t id, std::size_t naturalHint);
  std::vector<SortKey> keysOf(std::uint32_t id) const;
  int compareRecords(const std::vector<SortKey>& a, const std::vector<SortKey>& b) const;
  void activateIndex(const IndexDef* def);
  void moveTo(std::size_t viewPos);
  std::optional<std::size_t> search(const std::string& fields, const std::vector<db::Value>& values,
                                    LocateOptions options) const;
  void newRow(bool append);
  void checkOpen() const;
  void checkRequired() const;
  void checkUnique() const;
  DatasetErrorContext about(std::string field = {}) const {
    return {.dataset = name, .field = std::move(field)};
  }
  void finishPost();
  void restoreIndex();

  std::vector<FieldDef> fields_;
  ChangeLog log_;
  std::vector<std::uint32_t> view_;  // visible rows in the current order
  std::size_t pos_ = 0;
  bool eof_ = true;
  bool bof_ = true;

  DatasetState state_ = DatasetState::Browse;
  std::vector<db::Value> buffer_;
  std::uint32_t editId_ = 0;
  bool appending_ = false;

  std::string filterText_;
  Filter filter_;
  bool filterBound_ = false;
  bool filtered_ = false;

  std::vector<IndexDef> indexDefs_;
  std::string indexFieldNames_;
  std::string indexName_;
  std::vector<KeyColumn> keyColumns_;  // empty: natural order

  Provider* provider_ = nullptr;
};

}  // namespace incorpora::dataset
