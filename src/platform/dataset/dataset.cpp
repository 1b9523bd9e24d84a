/*
 * Implements an in-memory table. It holds field definitions, a ChangeLog holding every row, and
 * view_, the ids of the rows that are visible. The view keeps rows that are not deleted and pass
 * the filter, in index order or natural order, and pos_ is the cursor over it. Edits go through
 * buffer_: edit, insert and append fill it and switch the state, setValue writes it, and post
 * validates it, writes it into the log and places the row in the view. Moving, filtering and
 * reindexing post a pending edit first. A provider fills the dataset and applies its change log.
 */
#include "platform/dataset/dataset.h"

#include <algorithm>
#include <numeric>

#include "platform/dataset/errors.h"
#include "platform/dataset/provider.h"

namespace incorpora::dataset {

Dataset::Dataset() = default;
Dataset::~Dataset() = default;
Dataset::Dataset(Dataset&&) noexcept = default;
Dataset& Dataset::operator=(Dataset&&) noexcept = default;

// ---- structure ----

void Dataset::addField(FieldDef def) {
  // Rows already in the log were built for the existing field list, so adding a field afterwards
  // is refused.
  if (!log_.natural().empty()) throw DatasetError("campos só podem ser criados antes das linhas");
  if (hasField(def.name)) throw DatasetError("campo " + def.name + " repetido");
  fields_.push_back(std::move(def));
}

int Dataset::findField(std::string_view name) const {
  // Names are compared with sameName, and the first match wins.
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (sameName(fields_[i].name, name)) return static_cast<int>(i);
  return -1;
}

int Dataset::fieldIndex(std::string_view name) const {
  int i = findField(name);
  if (i < 0)
    throw DatasetError("campo " + std::string(name) + " não encontrado",
                       DatasetErrorKind::FieldNotFound, about(std::string(name)));
  return i;
}

// Any pending edit is discarded, not posted. The filter text, the filtered flag, the index
// definitions and the index names survive, so reset can bind them again to the next fields.
void Dataset::close() {
  cancel();
  fields_.clear();
  log_ = ChangeLog();
  view_.clear();
  keyColumns_.clear();
  filter_ = Filter();
  filterBound_ = false;
  first();
}

// ---- navigation ----

void Dataset::moveTo(std::size_t viewPos) {
  // Landing on a row clears both end flags.
  pos_ = viewPos;
  eof_ = false;
  bof_ = false;
}

void Dataset::first() {
  browseMode();
  pos_ = 0;
  bof_ = true;
  // eof is also true at once when there are no rows.
  eof_ = view_.empty();
}

void Dataset::last() {
  browseMode();
  pos_ = view_.empty() ? 0 : view_.size() - 1;
  // last sets eof even when rows exist; bof is set only when the view is empty.
  eof_ = true;
  bof_ = view_.empty();
}

void Dataset::next() {
  browseMode();
  // At the last row the cursor stays put and only eof is raised.
  if (pos_ + 1 < view_.size()) {
    ++pos_;
    bof_ = false;
  } else {
    eof_ = true;
  }
}

void Dataset::prior() {
  browseMode();
  // At the first row, or in an empty view, the cursor stays put and only bof is raised.
  if (pos_ > 0 && !view_.empty()) {
    --pos_;
    eof_ = false;
  } else {
    bof_ = true;
  }
}

// The record number is 1-based and 0 when nothing is visible.
int Dataset::recNo() const { return view_.empty() ? 0 : static_cast<int>(pos_) + 1; }

void Dataset::setRecNo(int recNo) {
  browseMode();
  if (recNo < 1 || recNo > recordCount())
    throw DatasetError("registro " + std::to_string(recNo) + " fora do conjunto");
  moveTo(static_cast<std::size_t>(recNo - 1));
}

// ---- values ----

void Dataset::checkOpen() const {
  if (fields_.empty())
    throw DatasetError("o conjunto de dados está fechado", DatasetErrorKind::Closed, about());
}

void Dataset::checkRow() const {
  checkOpen();
  if (view_.empty())
    throw DatasetError("o conjunto de dados está vazio", DatasetErrorKind::EmptyDataset, about());
}

db::Value Dataset::value(int field) const {
  if (field < 0 || field >= fieldCount()) throw DatasetError("campo fora do conjunto");
  // While editing or inserting, reads come from the buffer, so unposted values are seen. In browse
  // mode the current view row is read.
  if (state_ != DatasetState::Browse) return buffer_[field];
  checkRow();
  return log_.row(view_[pos_]).value(field);
}

void Dataset::setValue(int field, const db::Value& v) {
  if (state_ == DatasetState::Browse)
    throw DatasetError("o conjunto de dados não está em edição nem em inclusão",
                       DatasetErrorKind::NotEditing, about());
  if (field < 0 || field >= fieldCount()) throw DatasetError("campo fora do conjunto");
  // The value is stored after coerce, using the field's definition.
  buffer_[field] = coerce(fields_[field], v);
}

RowStatus Dataset::rowStatus() const {
  // A row being inserted reports Inserted even though it has no log entry yet.
  if (state_ == DatasetState::Insert) return RowStatus::Inserted;
  checkRow();
  return log_.status(view_[pos_]);
}

// ---- editing ----

// Moving, filtering and ordering post a pending edit first, as the platform did.
void Dataset::browseMode() {
  if (state_ != DatasetState::Browse) post();
}

void Dataset::edit() {
  // Calling edit again while editing or inserting does nothing.
  if (state_ != DatasetState::Browse) return;
  checkRow();
  // The id is remembered because posting may move the row within the view.
  editId_ = view_[pos_];
  buffer_ = log_.current(editId_);
  state_ = DatasetState::Edit;
}

void Dataset::newRow(bool append) {
  checkOpen();
  // A pending edit is posted before a new row starts.
  if (state_ != DatasetState::Browse) post();
  buffer_.assign(fields_.size(), db::Value());
  // Inserting into an empty view counts as appending. Otherwise editId_ names the row the new one
  // will go before in the natural order.
  appending_ = append || view_.empty();
  editId_ = appending_ ? 0 : view_[pos_];
  state_ = DatasetState::Insert;
  if (onNewRecord) onNewRecord(*this);
  if (afterInsert) afterInsert(*this);
}

void Dataset::insert() { newRow(false); }
void Dataset::append() { newRow(true); }

void Dataset::cancel() {
  state_ = DatasetState::Browse;
  buffer_.clear();
}

void Dataset::checkRequired() const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].required && buffer_[i].isNull())
      throw DatasetError("o campo " + fields_[i].name + " precisa de um valor",
                         DatasetErrorKind::FieldRequired, about(fields_[i].name));
}

void Dataset::checkUnique() const {
  // For each unique index, the buffer is compared with every other row. This is linear in the row
  // count per index.
  for (const IndexDef& def : indexDefs_) {
    if (!def.unique) continue;
    std::vector<int> key;
    for (const std::string& field : splitFieldList(def.fields)) key.push_back(fieldIndex(field));
    auto same = [&](const PackedRow& row) {
      return std::all_of(key.begin(), key.end(), [&](int f) {
        return compareKeys(sortKey(row.value(f), def.caseInsensitive),
                           sortKey(buffer_[f], def.caseInsensitive)) == 0;
      });
    };
    for (ChangeLog::Id id : log_.natural()) {
      // Deleted rows and the row being edited cannot collide with the buffer.
      if (log_.status(id) == RowStatus::Deleted || (state_ == DatasetState::Edit && id == editId_))
        continue;
      if (same(log_.row(id)))
        throw DatasetError(
            "violação de chave: o índice " + def.name + " já tem " + def.fields + " iguais",
            DatasetErrorKind::KeyViolation, about(def.fields));
    }
  }
}

void Dataset::post() {
  if (state_ == DatasetState::Browse) return;
  try {
    if (beforePost) beforePost(*this);
    checkRequired();
    checkUnique();
  } catch (const Abort&) {
    throw;
  } catch (const std::exception& e) {
    if (onPostError && onPostError(*this, e) == PostErrorAction::Abort) throw Abort();
    throw;
  }
  finishPost();
}

void Dataset::finishPost() {
  std::uint32_t id;
  std::size_t hint;
  if (state_ == DatasetState::Edit) {
    id = editId_;
    // An edit that changed nothing leaves no log entry, so the row stays Unmodified.
    if (log_.current(id) == buffer_) {
      cancel();
      return;
    }
    // With logChanges off the values are replaced without keeping an original.
    log_.modify(id, std::move(buffer_), logChanges);
    hint = log_.naturalPos(id);
    auto it = std::find(view_.begin(), view_.end(), id);
    if (it != view_.end()) {
      std::size_t at = static_cast<std::size_t>(it - view_.begin());
      view_.erase(it);
      // In natural order, a row that is still visible goes back to the same view slot. Under an
      // index, or when the filter now hides the row, placeInView finds its place.
      if (keyColumns_.empty() && visible(id)) {
        state_ = DatasetState::Browse;
        view_.insert(view_.begin() + at, id);
        moveTo(at);
        return;
      }
    }
  } else {
    // The hint is the natural position: the end for append, or the current row's position for
    // insert, so the new row lands just before that row.
    hint = appending_ ? log_.natural().size() : log_.naturalPos(editId_);
    id = log_.insertAt(hint, std::move(buffer_),
                       logChanges ? RowStatus::Inserted : RowStatus::Unmodified);
  }
  state_ = DatasetState::Browse;
  buffer_.clear();
  placeInView(id, hint);
}

// Puts a posted record where the current order wants it and makes it current; a record the
// filter hides leaves the cursor on the row that took its place.
void Dataset::placeInView(std::uint32_t id, std::size_t naturalHint) {
  if (filtered_) bindFilter();
  // A hidden row leaves the cursor at the same slot, clamped to the last row.
  if (!visible(id)) {
    if (view_.empty()) {
      first();
    } else {
      moveTo(std::min(pos_, view_.size() - 1));
    }
    return;
  }
  std::size_t at;
  if (!keyColumns_.empty()) {
    auto keys = keysOf(id);
    // upper_bound places the row after any rows with equal keys. For example, with keys 1,2,2,3 a
    // new row keyed 2 goes at index 3.
    auto it = std::upper_bound(view_.begin(), view_.end(), keys,
                               [&](const std::vector<SortKey>& k, std::uint32_t other) {
                                 return compareRecords(k, keysOf(other)) < 0;
                               });
    at = static_cast<std::size_t>(it - view_.begin());
  } else {
    // Natural order: after the last visible record that precedes it. Appends find it at the
    // end of the view, so the search runs backwards.
    at = 0;
    // The loop walks back from the hint to the nearest earlier row that is in the view. If that
    // row sits at view index k, rend - it is k + 1, so the new row follows it; if none is found it
    // goes first.
    for (std::size_t n = naturalHint; n-- > 0;) {
      std::uint32_t prev = log_.natural()[n];
      if (log_.status(prev) == RowStatus::Deleted) continue;
      auto it = std::find(view_.rbegin(), view_.rend(), prev);
      if (it != view_.rend()) {
        at = static_cast<std::size_t>(view_.rend() - it);
        break;
      }
    }
  }
  view_.insert(view_.begin() + at, id);
  moveTo(at);
}

void Dataset::remove() {
  // An insert has no log row yet, so removing it only drops the buffer.
  if (state_ == DatasetState::Insert) {
    cancel();
    return;
  }
  // A pending edit of the current row is discarded, not posted, before the delete.
  cancel();
  checkRow();
  // A logged delete keeps the row in the log as Deleted; it only leaves the view.
  log_.remove(view_[pos_], logChanges);
  view_.erase(view_.begin() + static_cast<std::ptrdiff_t>(pos_));
  if (view_.empty()) {
    first();
  } else {
    // The cursor keeps its index, which now holds the following row, or the last row if the
    // deleted row was the last.
    moveTo(std::min(pos_, view_.size() - 1));
  }
}

// ---- change log ----

void Dataset::cancelUpdates() {
  cancel();
  // Every row returns to its read values, inserted rows vanish, and the cursor goes to the first
  // row.
  log_.revertAll();
  rebuildView();
  first();
}

void Dataset::changeRows(const std::function<void(ChangeLog&)>& change) {
  browseMode();
  // UINT32_MAX marks that there was no current row, so the search below finds nothing and first()
  // runs.
  std::uint32_t currentId = view_.empty() ? UINT32_MAX : view_[pos_];
  change(log_);
  // The caller may have changed any row, so the view is rebuilt and the cursor follows the same
  // row id if it is still visible.
  rebuildView();
  auto it = std::find(view_.begin(), view_.end(), currentId);
  if (it != view_.end()) {
    moveTo(static_cast<std::size_t>(it - view_.begin()));
  } else {
    first();
  }
}

void Dataset::reset(std::vector<FieldDef> fields, ChangeLog rows) {
  // The filter is bound to the new fields before anything changes, so a throw while parsing or
  // binding leaves the dataset as it was.
  Filter filter = filterText_.empty() ? Filter() : Filter::parse(filterText_).bound(fields);
  cancel();
  fields_ = std::move(fields);
  log_ = std::move(rows);
  filter_ = std::move(filter);
  filterBound_ = true;
  // Reapplying the index also rebuilds the view and moves to the first row.
  restoreIndex();
}

Dataset Dataset::visibleCopy() const {
  ChangeLog rows;
  // Rows are copied in view order with no change history, so the copy's natural order is this
  // view's order. The copy has no filter or index of its own.
  for (std::uint32_t id : view_) rows.add(log_.row(id), RowStatus::Unmodified);
  Dataset copy;
  copy.reset(fields_, std::move(rows));
  return copy;
}

void Dataset::restoreIndex() {
  try {
    if (!indexName_.empty()) {
      setIndexName(indexName_);
    } else {
      setIndexFieldNames(indexFieldNames_);
    }
  } catch (...) {
    // On failure the dataset falls back to natural order and the error still reaches the caller.
    setIndexFieldNames("");  // the new rows lack the index's fields: natural order
    throw;
  }
}

// ---- view ----

bool Dataset::visible(std::uint32_t id) const {
  // Dead and deleted rows are never shown, and the filter applies only while filtering is on.
  if (!log_.live(id) || log_.status(id) == RowStatus::Deleted) return false;
  return !filtered_ || filter_.matches(log_.row(id));
}

std::vector<SortKey> Dataset::keysOf(std::uint32_t id) const {
  std::vector<SortKey> keys;
  keys.reserve(keyColumns_.size());
  for (const KeyColumn& k : keyColumns_)
    keys.push_back(sortKey(log_.row(id).value(k.field), k.caseInsensitive));
  return keys;
}

int Dataset::compareRecords(const std::vector<SortKey>& a, const std::vector<SortKey>& b) const {
  for (std::size_t i = 0; i < keyColumns_.size(); ++i) {
    int c = compareKeys(a[i], b[i]);
    // The first differing column decides, and descending columns flip its sign. Rows that are
    // equal on every column compare 0.
    if (c != 0) return keyColumns_[i].descending ? -c : c;
  }
  return 0;
}

void Dataset::bindFilter() {
  // Binding waits until fields exist, and it happens once per filter text.
  if (filterBound_ || fields_.empty()) return;
  filter_ = Filter::parse(filterText_).bound(fields_);
  filterBound_ = true;
}

void Dataset::rebuildView() {
  if (filtered_) bindFilter();
  view_.clear();
  for (std::uint32_t id : log_.natural())
    if (visible(id)) view_.push_back(id);
  // Without an index the view keeps the natural order.
  if (keyColumns_.empty()) return;
  std::vector<std::vector<SortKey>> keys(view_.size());
  for (std::size_t i = 0; i < view_.size(); ++i) keys[i] = keysOf(view_[i]);
  std::vector<std::uint32_t> order(view_.size());
  std::iota(order.begin(), order.end(), 0);
  // The stable sort keeps rows with equal keys in natural order. The keys are precomputed so each
  // comparison does not unpack rows.
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return compareRecords(keys[a], keys[b]) < 0;
  });
  std::vector<std::uint32_t> sorted(view_.size());
  for (std::size_t i = 0; i < order.size(); ++i) sorted[i] = view_[order[i]];
  view_ = std::move(sorted);
}

// ---- filter ----

// Without fields (a closed dataset) the filter is bound when fields and rows arrive.
void Dataset::setFilter(const std::string& text) {
  browseMode();
  Filter parsed = Filter::parse(text);
  filter_ = fields_.empty() ? std::move(parsed) : parsed.bound(fields_);
  // With no fields the filter stays unbound, and bindFilter or reset binds it later.
  filterBound_ = !fields_.empty();
  filterText_ = text;
  // The view changes only while filtering is on; otherwise the text is just stored.
  if (filtered_) {
    rebuildView();
    first();
  }
}

void Dataset::setFiltered(bool on) {
  browseMode();
  if (on == filtered_) return;
  filtered_ = on;
  rebuildView();
  first();
}

// ---- indexes ----

void Dataset::activateIndex(const IndexDef* def) {
  browseMode();
  std::vector<KeyColumn> columns;
  if (def) {
    auto desc = splitFieldList(def->descFields);
    for (const std::string& name : splitFieldList(def->fields)) {
      KeyColumn k;
      // An unknown field throws here, before keyColumns_ is touched.
      k.field = fieldIndex(name);
      k.caseInsensitive = def->caseInsensitive;
      // A descending index with no descFields makes every column descending; otherwise only the
      // listed columns are descending.
      k.descending = def->descending &&
                     (desc.empty() || std::any_of(desc.begin(), desc.end(),
                                                  [&](auto& d) { return sameName(d, name); }));
      columns.push_back(k);
    }
  }
  keyColumns_ = std::move(columns);
  rebuildView();
  first();
}

// A plain field list is used ascending and case-sensitive, and an empty list means natural order.
// This setting and setIndexName replace each other.
void Dataset::setIndexFieldNames(const std::string& fields) {
  IndexDef def;
  def.fields = fields;
  activateIndex(fields.empty() ? nullptr : &def);
  indexFieldNames_ = fields;
  indexName_.clear();
}

void Dataset::addIndex(const IndexDef& def) {
  // Every field must exist before the definition is stored, and a definition with the same name is
  // overwritten.
  for (const std::string& name : splitFieldList(def.fields)) fieldIndex(name);
  for (IndexDef& d : indexDefs_) {
    if (sameName(d.name, def.name)) {
      d = def;
      return;
    }
  }
  indexDefs_.push_back(def);
}

void Dataset::clearIndexes() {
  indexDefs_.clear();
  // An active named index is dropped back to natural order, since its definition is gone.
  if (!indexName_.empty()) setIndexName("");
}

void Dataset::setIndexName(const std::string& name) {
  const IndexDef* def = nullptr;
  if (!name.empty()) {
    // The loop keeps the last definition whose name matches.
    for (const IndexDef& d : indexDefs_)
      if (sameName(d.name, name)) def = &d;
    if (!def) throw DatasetError("índice " + name + " não encontrado");
  }
  activateIndex(def);
  indexName_ = name;
  indexFieldNames_.clear();
}

// ---- search ----

std::optional<std::size_t> Dataset::search(const std::string& fields,
                                           const std::vector<db::Value>& values,
                                           LocateOptions options) const {
  auto names = splitFieldList(fields);
  // Each searched field needs exactly one value.
  if (names.size() != values.size())
    throw DatasetError("a busca por " + fields + " recebeu " + std::to_string(values.size()) +
                       " valores");
  std::vector<int> ids;
  std::vector<SortKey> wanted;
  for (std::size_t i = 0; i < names.size(); ++i) {
    int f = fieldIndex(names[i]);
    // Only the last field can be a partial key. Its value is turned into text and matched as a
    // prefix, so "AB" finds "ABC".
    bool partialText = options.partialKey && i + 1 == names.size();
    db::Value v = partialText ? (values[i].isNull() ? values[i] : db::Value(values[i].asText()))
                              : coerce(fields_[f], values[i]);
    ids.push_back(f);
    wanted.push_back(sortKey(v, options.caseInsensitive));
  }
  auto matches = [&](std::uint32_t id) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
      db::Value cell = log_.row(id).value(ids[i]);
      SortKey have = sortKey(cell, options.caseInsensitive);
      if (options.partialKey && i + 1 == ids.size() && wanted[i].kind == SortKey::Kind::Text) {
        // With a partial key, a null cell never matches, and a cell that is not text is compared
        // through its text.
        if (have.kind == SortKey::Kind::Null) return false;
        if (have.kind != SortKey::Kind::Text)
          have.text = cell.asText(), have.kind = SortKey::Kind::Text;
        if (have.text.compare(0, wanted[i].text.size(), wanted[i].text) != 0) return false;
      } else if (compareKeys(have, wanted[i]) != 0) {
        return false;
      }
    }
    return true;
  };
  // The current index serves when it starts with the searched fields, in the same case rule.
  bool indexed = keyColumns_.size() >= ids.size();
  for (std::size_t i = 0; indexed && i < ids.size(); ++i) {
    const KeyColumn& k = keyColumns_[i];
    indexed = k.field == ids[i] && k.caseInsensitive == options.caseInsensitive &&
              !(options.partialKey && k.descending) &&
              (!options.partialKey || i + 1 < ids.size() || isTextType(fields_[ids[i]].type));
  }
  if (indexed) {
    // Rows that start with the wanted prefix sort at or after the prefix itself, so the lower
    // bound is the only candidate. If it does not match, nothing does.
    auto it = std::lower_bound(view_.begin(), view_.end(), wanted, [&](std::uint32_t id, auto& w) {
      for (std::size_t i = 0; i < ids.size(); ++i) {
        int c = compareKeys(sortKey(log_.row(id).value(ids[i]), options.caseInsensitive), w[i]);
        if (c != 0) return (keyColumns_[i].descending ? -c : c) < 0;
      }
      return false;
    });
    if (it != view_.end() && matches(*it)) return static_cast<std::size_t>(it - view_.begin());
    return std::nullopt;
  }
  // Otherwise the view is scanned linearly and the first match in view order wins.
  for (std::size_t i = 0; i < view_.size(); ++i)
    if (matches(view_[i])) return i;
  return std::nullopt;
}

bool Dataset::locate(const std::string& fields, const std::vector<db::Value>& values,
                     LocateOptions options) {
  browseMode();
  auto found = search(fields, values, options);
  // The cursor moves only when a row is found.
  if (found) moveTo(*found);
  return found.has_value();
}

std::optional<std::vector<db::Value>> Dataset::lookup(const std::string& keyFields,
                                                      const std::vector<db::Value>& keyValues,
                                                      const std::string& resultFields) const {
  // Uses the default options and leaves the cursor where it is. The result values come in the
  // order resultFields lists them.
  auto found = search(keyFields, keyValues, {});
  if (!found) return std::nullopt;
  std::vector<db::Value> out;
  for (const std::string& name : splitFieldList(resultFields))
    out.push_back(log_.row(view_[*found]).value(fieldIndex(name)));
  return out;
}

// ---- provider ----

void Dataset::open() {
  if (!provider_) throw DatasetError("o conjunto de dados não tem provedor");
  provider_->fill(*this);
}

int Dataset::applyUpdates(int maxErrors) {
  if (!provider_) throw DatasetError("o conjunto de dados não tem provedor");
  // A pending edit is posted so it is part of the change log handed to the provider.
  if (state_ != DatasetState::Browse) post();
  return provider_->apply(*this, maxErrors);
}

}  // namespace incorpora::dataset
