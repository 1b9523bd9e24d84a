#include "platform/dataset/provider.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "platform/dataset/errors.h"

namespace incorpora::dataset {
namespace {

FieldDef fieldFor(const db::Column& c) {
  FieldDef f;
  f.name = c.alias.empty() ? c.name : c.alias;
  f.required = !c.nullable && !c.relation.empty();
  switch (c.type) {
    case db::ColumnType::SmallInt:
      f.type = FieldType::SmallInt;
      break;
    case db::ColumnType::Integer:
      f.type = FieldType::Integer;
      break;
    case db::ColumnType::BigInt:
      f.type = FieldType::BigInt;
      break;
    case db::ColumnType::Numeric:
      f.type = FieldType::Fixed;
      f.size = c.length <= 2 ? 4 : c.length <= 4 ? 9 : 18;
      break;
    case db::ColumnType::Double:
      f.type = FieldType::Double;
      break;
    case db::ColumnType::Text:
    case db::ColumnType::FixedText:
      f.type = FieldType::String;
      f.size = c.length;
      break;
    case db::ColumnType::Date:
      f.type = FieldType::Date;
      break;
    case db::ColumnType::Timestamp:
      f.type = FieldType::SqlTimestamp;
      break;
    case db::ColumnType::Blob:
      f.type = c.textBlob ? FieldType::Memo : FieldType::Binary;
      break;
  }
  if (f.type == FieldType::Fixed || (c.scale > 0 && f.type != FieldType::Double)) {
    f.type = FieldType::Fixed;
    f.scale = c.scale;
    if (f.size == 0) f.size = 18;
  }
  return f;
}

// A column or table name as SQL: bare when it is a plain identifier, quoted otherwise.
std::string identifier(const std::string& name) {
  bool plain = !name.empty() && std::isalpha(static_cast<unsigned char>(name[0]));
  for (char c : name)
    plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$');
  if (plain) return name;
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

bool comparable(FieldType t) { return t != FieldType::Memo && t != FieldType::Binary; }

}  // namespace

void UpdateRecord::setNewValue(std::string_view name, const db::Value& value) {
  int i = index(name);
  new_[i] = coerce(fields_[i], value);
}

int UpdateRecord::index(std::string_view name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (sameName(fields_[i].name, name)) return static_cast<int>(i);
  throw DatasetError("campo " + std::string(name) + " não encontrado",
                     DatasetErrorKind::FieldNotFound, {.field = std::string(name)});
}

Provider::Provider(db::Connection& connection, std::string commandText)
    : commandText(std::move(commandText)), conn_(connection) {}

std::string Provider::table() const {
  std::string t = tableName.empty() ? queryTable_ : tableName;
  if (t.empty()) throw DatasetError("não se sabe em que tabela gravar as alterações");
  return t;
}

// Keeps the dataset's filter and index across the reopening, as a re-read of the same query.
void Provider::fill(Dataset& ds) {
  db::ResultSet rs = conn_.query(commandText, params);
  Dataset fresh;
  std::vector<std::string> tables;
  for (const db::Column& c : rs.columns()) {
    fresh.addField(fieldFor(c));
    tables.push_back(c.relation);
  }
  while (rs.next()) {
    Dataset::Record r;
    r.current = rs.row().values();
    fresh.natural_.push_back(static_cast<std::uint32_t>(fresh.store_.size()));
    fresh.store_.push_back(std::move(r));
  }
  queryTable_ = tables.empty() ? std::string() : tables.front();
  markPrimaryKey(fresh.fields_, rs.columns(), tables);
  if (!ds.filterText_.empty()) fresh.filter_ = Filter::parse(ds.filterText_).bound(fresh.fields_);
  ds.cancel();
  ds.fields_ = std::move(fresh.fields_);
  ds.store_ = std::move(fresh.store_);
  ds.natural_ = std::move(fresh.natural_);
  ds.filter_ = std::move(fresh.filter_);
  ds.filterBound_ = true;
  fieldTables_ = std::move(tables);
  try {
    if (!ds.indexName_.empty()) {
      ds.setIndexName(ds.indexName_);
    } else {
      ds.setIndexFieldNames(ds.indexFieldNames_);
    }
  } catch (...) {
    ds.setIndexFieldNames("");  // the new rows lack the index's fields: natural order
    throw;
  }
}

// Columns of the written table's primary key locate rows unless a hook says otherwise.
void Provider::markPrimaryKey(std::vector<FieldDef>& fields, const std::vector<db::Column>& columns,
                              const std::vector<std::string>& tables) {
  std::string target = tableName.empty() ? queryTable_ : tableName;
  if (target.empty()) return;
  db::ResultSet keys = conn_.query(
      "SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C "
      "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
      "WHERE C.RDB$RELATION_NAME = ? AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'",
      {target});
  while (keys.next()) {
    std::string column = keys[0].asText();
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (sameName(tables[i], target) && sameName(columns[i].name, column))
        fields[i].flags.inKey = true;
  }
}

UpdateRecord Provider::recordFor(const Dataset& ds, std::uint32_t id) const {
  const Dataset::Record& r = ds.store_[id];
  UpdateRecord rec;
  rec.fields_ = ds.fields_;
  switch (r.status) {
    case RowStatus::Inserted:
      rec.kind_ = UpdateKind::Insert;
      rec.old_.assign(ds.fields_.size(), db::Value());
      rec.new_ = r.current;
      break;
    case RowStatus::Modified:
      rec.kind_ = UpdateKind::Modify;
      rec.old_ = r.original;
      rec.new_ = r.current;
      break;
    default:
      rec.kind_ = UpdateKind::Delete;
      rec.old_ = r.original;
      rec.new_ = r.original;
      break;
  }
  return rec;
}

std::string Provider::whereClause(const UpdateRecord& rec, db::Params& params, bool keyOnly) const {
  std::string where;
  for (std::size_t i = 0; i < rec.fields_.size(); ++i) {
    const FieldDef& f = rec.fields_[i];
    bool use = keyOnly ? f.flags.inKey : f.flags.inWhere;
    if (!use || !comparable(f.type)) continue;
    where += where.empty() ? " WHERE " : " AND ";
    if (rec.old_[i].isNull()) {
      where += identifier(f.name) + " IS NULL";
    } else {
      where += identifier(f.name) + " = ?";
      params.push_back(rec.old_[i]);
    }
  }
  if (where.empty()) throw DatasetError("não há campos-chave para localizar o registro");
  return where;
}

void Provider::write(UpdateRecord& rec, const std::string& table) {
  db::Params p;
  std::string sql;
  if (rec.kind_ == UpdateKind::Insert) {
    std::string cols, marks, returning;
    std::vector<std::size_t> back;
    for (std::size_t i = 0; i < rec.fields_.size(); ++i) {
      const FieldDef& f = rec.fields_[i];
      if (!f.flags.inUpdate) continue;
      bool written = !rec.new_[i].isNull();
      bool ofTable = i < fieldTables_.size() && sameName(fieldTables_[i], table);
      if (written) {
        cols += (cols.empty() ? "" : ", ") + identifier(f.name);
        marks += marks.empty() ? "?" : ", ?";
        p.push_back(rec.new_[i]);
      }
      if (written || ofTable) {
        returning += (returning.empty() ? "" : ", ") + identifier(f.name);
        back.push_back(i);
      }
    }
    sql = cols.empty()
              ? "INSERT INTO " + identifier(table) + " DEFAULT VALUES"
              : "INSERT INTO " + identifier(table) + " (" + cols + ") VALUES (" + marks + ")";
    if (!returning.empty()) sql += " RETURNING " + returning;
    db::ExecResult r = conn_.execute(sql, p);
    if (r.returned)
      for (std::size_t k = 0; k < back.size(); ++k)
        rec.new_[back[k]] = coerce(rec.fields_[back[k]], (*r.returned)[k]);
    return;
  }
  if (rec.kind_ == UpdateKind::Modify) {
    std::string set;
    for (std::size_t i = 0; i < rec.fields_.size(); ++i) {
      if (!rec.fields_[i].flags.inUpdate || rec.new_[i] == rec.old_[i]) continue;
      set += (set.empty() ? "" : ", ") + identifier(rec.fields_[i].name) + " = ?";
      p.push_back(rec.new_[i]);
    }
    if (set.empty()) return;
    sql = "UPDATE " + identifier(table) + " SET " + set;
  } else {
    sql = "DELETE FROM " + identifier(table);
  }
  sql += whereClause(rec, p, updateMode == UpdateMode::KeyOnly);
  db::ExecResult r = conn_.execute(sql, p);
  if (r.rowsAffected == 0)
    throw DatasetError("registro não encontrado ou alterado por outro usuário",
                       DatasetErrorKind::RecordChanged);
  if (r.rowsAffected > 1)
    throw DatasetError("a alteração atingiu " + std::to_string(r.rowsAffected) +
                       " registros em vez de um");
}

std::optional<std::vector<db::Value>> Provider::reread(const UpdateRecord& rec,
                                                       const std::string& table) {
  db::Params p;
  bool hasKey = std::any_of(rec.fields_.begin(), rec.fields_.end(),
                            [](const FieldDef& f) { return f.flags.inKey; });
  std::string sql = "SELECT * FROM " + identifier(table) + whereClause(rec, p, hasKey);
  auto row = conn_.queryOne(sql, p);
  if (!row) return std::nullopt;
  std::vector<db::Value> values = rec.old_;
  for (std::size_t i = 0; i < rec.fields_.size(); ++i)
    for (std::size_t c = 0; c < row->size(); ++c)
      if (sameName(row->columns()[c].alias, rec.fields_[i].name))
        values[i] = coerce(rec.fields_[i], (*row)[c]);
  return values;
}

int Provider::apply(Dataset& ds, int maxErrors, const std::function<void(bool failed)>& settle) {
  if (ds.state_ != DatasetState::Browse) ds.post();
  const std::string target = table();
  struct Failure {
    std::uint32_t id;
    UpdateRecord rec;
    std::exception_ptr error;
  };
  std::vector<std::pair<std::uint32_t, std::vector<db::Value>>> written;
  std::vector<Failure> failures;
  bool ownTx = !settle && !conn_.inTransaction();
  if (ownTx) conn_.startTransaction();
  bool stopped = false;
  try {
    for (std::uint32_t id = 0; id < ds.store_.size() && !stopped; ++id) {
      const Dataset::Record& r = ds.store_[id];
      if (r.dead || r.status == RowStatus::Unmodified) continue;
      UpdateRecord rec = recordFor(ds, id);
      // A failed row leaves nothing behind, not even an update that hit several rows.
      bool guarded = conn_.inTransaction();
      if (guarded) conn_.execute("SAVEPOINT PROVIDER_ROW");
      try {
        if (beforeUpdateRecord) beforeUpdateRecord(rec);
        if (!rec.applied) write(rec, target);
        if (guarded) conn_.execute("RELEASE SAVEPOINT PROVIDER_ROW");
        written.emplace_back(id, rec.new_);
      } catch (const std::exception& e) {
        if (guarded) conn_.execute("ROLLBACK TO SAVEPOINT PROVIDER_ROW");
        if (onUpdateError) onUpdateError(rec, e);
        failures.push_back({id, std::move(rec), std::current_exception()});
        stopped = maxErrors >= 0 && static_cast<int>(failures.size()) > maxErrors;
      }
    }
    if (settle) {
      settle(!failures.empty());
    } else if (ownTx && stopped) {
      conn_.rollback();
    } else if (ownTx) {
      conn_.commit();
    }
  } catch (...) {
    if (ownTx && conn_.inTransaction()) conn_.rollback();
    throw;
  }
  std::uint32_t currentId = ds.view_.empty() ? UINT32_MAX : ds.view_[ds.pos_];
  if (!stopped) {
    for (auto& [id, values] : written) {
      Dataset::Record& r = ds.store_[id];
      if (r.status == RowStatus::Deleted) {
        ds.dropRecord(id);
        continue;
      }
      r.current = std::move(values);
      r.original.clear();
      r.status = RowStatus::Unmodified;
    }
  }
  bool abortAll = false;
  for (Failure& f : failures) {
    ReconcileAction action = ReconcileAction::Skip;
    if (!abortAll && ds.onReconcileError) {
      try {
        std::rethrow_exception(f.error);
      } catch (const std::exception& e) {
        ds.onReconcileError(ds, f.rec, e, action);
      }
    }
    Dataset::Record& r = ds.store_[f.id];
    switch (action) {
      case ReconcileAction::Abort:
        abortAll = true;
        break;
      case ReconcileAction::Skip:
        break;
      case ReconcileAction::Correct:
        if (f.rec.kind_ != UpdateKind::Delete) r.current = f.rec.new_;
        break;
      case ReconcileAction::Cancel:
        if (r.status == RowStatus::Inserted) {
          ds.dropRecord(f.id);
        } else {
          r.current = std::move(r.original);
          r.original.clear();
          r.status = RowStatus::Unmodified;
        }
        break;
      case ReconcileAction::Merge:
      case ReconcileAction::Refresh: {
        auto fresh = f.rec.kind_ == UpdateKind::Insert ? std::nullopt : reread(f.rec, target);
        if (action == ReconcileAction::Merge) {
          // The client's own changes stay; every other column takes the database's value.
          if (!fresh) break;
          for (std::size_t i = 0; i < r.current.size(); ++i)
            if (r.current[i] == f.rec.old_[i]) r.current[i] = (*fresh)[i];
          r.original = std::move(*fresh);
        } else if (fresh) {
          r.current = std::move(*fresh);
          r.original.clear();
          r.status = RowStatus::Unmodified;
        } else {
          ds.dropRecord(f.id);
        }
        break;
      }
    }
  }
  ds.rebuildView();
  auto it = std::find(ds.view_.begin(), ds.view_.end(), currentId);
  if (it != ds.view_.end()) {
    ds.moveTo(static_cast<std::size_t>(it - ds.view_.begin()));
  } else {
    ds.first();
  }
  return static_cast<int>(failures.size());
}

}  // namespace incorpora::dataset
