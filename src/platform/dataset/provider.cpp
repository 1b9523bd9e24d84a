/*
 * Reads a query's rows into a dataset and writes the dataset's pending changes back to one table
 * as parameterized SQL. fill runs commandText, maps each column to a FieldDef, keeps each column's
 * table and marks primary-key fields. apply turns each pending row into an UpdateRecord, lets the
 * hook adjust it, and writes it through write, insert and whereClause inside a transaction scope.
 * It then settles the written rows into the log and hands the failed rows to reconcile.
 * queryTable_ and fieldTables_ come from the last fill, so the default table and the columns an
 * insert reads back both depend on fill having run.
 */
#include "platform/dataset/provider.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "platform/dataset/errors.h"
#include "platform/db/transaction.h"

namespace incorpora::dataset {
namespace {

// Maps one result column to a dataset field, naming it by its alias when there is one. A field is
// required only when the column is non-null and comes from a table, so an expression column never
// is. A Numeric column's size is 4, 9 or 18 by its length: length 3, for example, gives 9.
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
  // An integer column with a scale also becomes Fixed. An Integer with scale 2 ends as Fixed,
  // scale 2, and size 18 when its size was still 0. A Double keeps its type whatever its scale.
  if (f.type == FieldType::Fixed || (c.scale > 0 && f.type != FieldType::Double)) {
    f.type = FieldType::Fixed;
    f.scale = c.scale;
    if (f.size == 0) f.size = 18;
  }
  return f;
}

// A column or table name as SQL: bare when it is a plain identifier, quoted otherwise.
std::string identifier(const std::string& name) {
  // A name is plain when it starts with a letter and holds only letters, digits, '_' and '$'. Any
  // other name, an empty one included, is quoted with its inner double quotes doubled, so a"b
  // becomes "a""b".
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

// Memo and Binary fields are never put into a WHERE clause.
bool comparable(FieldType t) { return t != FieldType::Memo && t != FieldType::Binary; }

}  // namespace

// Finds the field by name, throwing DatasetError when it is absent, and stores the value coerced
// to that field's type.
void UpdateRecord::setNewValue(std::string_view name, const db::Value& value) {
  int i = index(name);
  new_[i] = coerce(fields_[i], value);
}

// A linear search using sameName, in which the first match wins.
int UpdateRecord::index(std::string_view name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (sameName(fields_[i].name, name)) return static_cast<int>(i);
  throw DatasetError("campo " + std::string(name) + " não encontrado");
}

Provider::Provider(db::Connection& connection, std::string commandText)
    : commandText(std::move(commandText)), conn_(connection) {}

std::string Provider::table() const {
  // An explicit tableName wins over the first column's table. With both empty, as before any fill,
  // this throws.
  std::string t = tableName.empty() ? queryTable_ : tableName;
  if (t.empty()) throw DatasetError("não se sabe em que tabela gravar as alterações");
  return t;
}

// Keeps the dataset's filter and index across the reopening, as a re-read of the same query.
void Provider::fill(Dataset& ds) {
  // Each column yields a field and its source table at the same index, and every row enters the
  // new log as Unmodified.
  db::ResultSet rs = conn_.query(commandText, params);
  std::vector<FieldDef> fields;
  std::vector<std::string> tables;
  for (const db::Column& c : rs.columns()) {
    fields.push_back(fieldFor(c));
    tables.push_back(c.relation);
  }
  ChangeLog rows;
  while (rs.next()) rows.add(rs.row().values(), RowStatus::Unmodified);
  // markPrimaryKey reads queryTable_ when tableName is empty, so queryTable_ must be set before
  // that call.
  queryTable_ = tables.empty() ? std::string() : tables.front();
  markPrimaryKey(fields, rs.columns(), tables);
  fieldTables_ = std::move(tables);
  // fieldTables_ keeps the same indices as the fields handed to reset, which insert relies on.
  ds.reset(std::move(fields), std::move(rows));
}

// Columns of the written table's primary key locate rows unless a hook says otherwise.
void Provider::markPrimaryKey(std::vector<FieldDef>& fields, const std::vector<db::Column>& columns,
                              const std::vector<std::string>& tables) {
  // A field is flagged only when its table is the target and its column name is one of the
  // target's key columns. View or expression columns have another or an empty relation and stay
  // unflagged. With no target, nothing is marked.
  std::string target = tableName.empty() ? queryTable_ : tableName;
  if (target.empty()) return;
  for (const std::string& column : conn_.primaryKey(target))
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (sameName(tables[i], target) && sameName(columns[i].name, column))
        fields[i].flags.inKey = true;
}

// For an insert the old values are all null. For a modify they are the original row. Any other
// status takes the original for both old and new, so a delete is located by what was read.
UpdateRecord Provider::recordFor(const Dataset& ds, ChangeLog::Id id) const {
  const ChangeLog& log = ds.changeLog();
  UpdateRecord rec;
  rec.fields_ = ds.fields();
  switch (log.status(id)) {
    case RowStatus::Inserted:
      rec.kind_ = UpdateKind::Insert;
      rec.old_.assign(rec.fields_.size(), db::Value());
      rec.new_ = log.current(id);
      break;
    case RowStatus::Modified:
      rec.kind_ = UpdateKind::Modify;
      rec.old_ = log.original(id);
      rec.new_ = log.current(id);
      break;
    default:
      rec.kind_ = UpdateKind::Delete;
      rec.old_ = log.original(id);
      rec.new_ = log.original(id);
      break;
  }
  return rec;
}

// One shape per table and mode, whatever the values: a null original compares too.
std::string Provider::whereClause(const UpdateRecord& rec, db::Params& params, bool keyOnly) const {
  // Each selected column adds "col IS NOT DISTINCT FROM ?" with its old value as the parameter, so
  // a null original matches a null column. Keys ID and SEQ, for example, give " WHERE ID IS NOT
  // DISTINCT FROM ? AND SEQ IS NOT DISTINCT FROM ?". Parameters are appended after those already
  // in params.
  std::string where;
  for (std::size_t i = 0; i < rec.fields_.size(); ++i) {
    const FieldDef& f = rec.fields_[i];
    bool use = keyOnly ? f.flags.inKey : f.flags.inWhere;
    if (!use || !comparable(f.type)) continue;
    where += where.empty() ? " WHERE " : " AND ";
    where += identifier(f.name) + " IS NOT DISTINCT FROM ?";
    params.push_back(rec.old_[i]);
  }
  // With no usable column the statement would touch every row, so it is refused.
  if (where.empty()) throw DatasetError("não há campos-chave para localizar o registro");
  return where;
}

// Columns left null stay out, so that their defaults apply; what the table assigns comes back.
void Provider::insert(UpdateRecord& rec, const std::string& table) {
  db::Params p;
  std::string cols, marks, returning;
  std::vector<std::size_t> back;
  for (std::size_t i = 0; i < rec.fields_.size(); ++i) {
    const FieldDef& f = rec.fields_[i];
    if (!f.flags.inUpdate) continue;
    // A null new value is left out of the column list, so the column's default applies.
    bool written = !rec.new_[i].isNull();
    bool ofTable = i < fieldTables_.size() && sameName(fieldTables_[i], table);
    if (written) {
      cols += (cols.empty() ? "" : ", ") + identifier(f.name);
      marks += marks.empty() ? "?" : ", ?";
      p.push_back(rec.new_[i]);
    }
    // Written columns, and each updatable column of the target table, come back through RETURNING,
    // so defaults and trigger-assigned values reach the row. Columns from other tables come back
    // only when written.
    if (written || ofTable) {
      returning += (returning.empty() ? "" : ", ") + identifier(f.name);
      back.push_back(i);
    }
  }
  // When every updatable value is null, the statement becomes DEFAULT VALUES.
  std::string sql =
      cols.empty() ? "INSERT INTO " + identifier(table) + " DEFAULT VALUES"
                   : "INSERT INTO " + identifier(table) + " (" + cols + ") VALUES (" + marks + ")";
  if (!returning.empty()) sql += " RETURNING " + returning;
  db::ExecResult r = conn_.execute(sql, p);
  // Returned values arrive in RETURNING order, which back recorded, and each is coerced to its
  // field's type.
  if (r.returned)
    for (std::size_t k = 0; k < back.size(); ++k)
      rec.new_[back[k]] = coerce(rec.fields_[back[k]], (*r.returned)[k]);
}

// An update writes the compared columns whether changed or not (the WHERE has just found them
// equal, so the shape stays the same from row to row) and any other written column only when it
// changed: a key-only update never overwrites what another user changed in the meantime.
void Provider::write(UpdateRecord& rec, const std::string& table) {
  // Inserts are sent to insert. A modify in which no updatable column changed writes nothing and
  // counts as success.
  if (rec.kind_ == UpdateKind::Insert) return insert(rec, table);
  bool keyOnly = updateMode == UpdateMode::KeyOnly;
  db::Params p;
  std::string sql;
  if (rec.kind_ == UpdateKind::Modify) {
    bool changed = false;
    for (std::size_t i = 0; i < rec.fields_.size(); ++i)
      changed = changed || (rec.fields_[i].flags.inUpdate && rec.new_[i] != rec.old_[i]);
    if (!changed) return;
    std::string set;
    for (std::size_t i = 0; i < rec.fields_.size(); ++i) {
      const FieldDef& f = rec.fields_[i];
      // In WhereAll mode a compared column is always in SET. With NAME unchanged, WhereAll still
      // writes NAME = ?, while KeyOnly leaves it out.
      bool compared = !keyOnly && f.flags.inWhere && comparable(f.type);
      if (!f.flags.inUpdate || (!compared && rec.new_[i] == rec.old_[i])) continue;
      set += (set.empty() ? "" : ", ") + identifier(f.name) + " = ?";
      p.push_back(rec.new_[i]);
    }
    sql = "UPDATE " + identifier(table) + " SET " + set;
  } else {
    sql = "DELETE FROM " + identifier(table);
  }
  // SET parameters are already in p, so the WHERE parameters follow them in statement order.
  sql += whereClause(rec, p, keyOnly);
  db::ExecResult r = conn_.execute(sql, p);
  // Exactly one affected row means success. Zero means the row is gone or no longer matches its
  // originals, and more means the WHERE was not unique. The key text lists the inKey fields' old
  // values, such as "ID=7, SEQ=2".
  if (r.rowsAffected == 1) return;
  std::string key;
  for (std::size_t i = 0; i < rec.fields_.size(); ++i)
    if (rec.fields_[i].flags.inKey)
      key += (key.empty() ? "" : ", ") + rec.fields_[i].name + "=" + rec.old_[i].asText();
  throw WriteError(r.rowsAffected == 0 ? "registro não encontrado ou alterado por outro usuário"
                                       : "a alteração atingiu " + std::to_string(r.rowsAffected) +
                                             " registros em vez de um",
                   sql, table, key);
}

std::optional<std::vector<db::Value>> Provider::reread(const UpdateRecord& rec,
                                                       const std::string& table) {
  db::Params p;
  // The row is located by its key fields when any exist, otherwise by the compared columns, and
  // whereClause throws when neither gives a column.
  bool hasKey = std::any_of(rec.fields_.begin(), rec.fields_.end(),
                            [](const FieldDef& f) { return f.flags.inKey; });
  std::string sql = "SELECT * FROM " + identifier(table) + whereClause(rec, p, hasKey);
  auto row = conn_.queryOne(sql, p);
  if (!row) return std::nullopt;
  // Starts from the old values, so a field the table row lacks keeps its old value. Each field
  // takes the column whose alias matches its name.
  std::vector<db::Value> values = rec.old_;
  for (std::size_t i = 0; i < rec.fields_.size(); ++i)
    for (std::size_t c = 0; c < row->size(); ++c)
      if (sameName(row->columns()[c].alias, rec.fields_[i].name))
        values[i] = coerce(rec.fields_[i], (*row)[c]);
  return values;
}

int Provider::apply(Dataset& ds, int maxErrors) {
  // post runs first so that an edit in progress reaches the log. The table is resolved before the
  // scope opens, so a missing table throws without starting a transaction.
  ds.post();
  const std::string target = table();
  db::Transaction scope(conn_);
  Batch batch = writeRows(ds, target, maxErrors);
  // A stopped batch is rolled back with the log untouched. Otherwise written rows settle only
  // after commit returns, and a commit that throws skips both settle and reconcile.
  if (batch.stopped) {
    scope.rollback();
  } else {
    scope.commit();
    settle(ds, batch);
  }
  // Failed rows reach reconcile whether the batch was committed or rolled back, and the return
  // value is their count.
  reconcile(ds, batch.failures, target);
  return static_cast<int>(batch.failures.size());
}

// With maxErrors 0 the first failure undoes the whole batch, so rows need no savepoint of their
// own; otherwise each row gets one, and a failed row leaves nothing behind (not even an update
// that hit several rows).
Provider::Batch Provider::writeRows(const Dataset& ds, const std::string& table, int maxErrors) {
  Batch batch;
  for (ChangeLog::Id id : ds.changeLog().pending()) {
    UpdateRecord rec = recordFor(ds, id);
    try {
      // A savepoint per row exists only when maxErrors is not 0.
      std::optional<db::Transaction> row;
      if (maxErrors != 0) row.emplace(conn_);
      // The hook may set applied, in which case write is skipped. The row still counts as written,
      // with the hook's new values.
      if (beforeUpdateRecord) beforeUpdateRecord(rec);
      if (!rec.applied) write(rec, table);
      if (row) row->commit();
      // new_ holds any values returned by an insert, so settling keeps what the database assigned.
      batch.written.emplace_back(id, rec.new_);
    } catch (const std::exception& e) {
      // onUpdateError sees the record as it stood when the failure occurred.
      if (onUpdateError) onUpdateError(rec, e);
      batch.failures.push_back({id, std::move(rec), std::current_exception()});
      // The batch stops once the failures exceed maxErrors: with 2 it stops at the third failure,
      // while -1 never stops.
      batch.stopped = maxErrors >= 0 && static_cast<int>(batch.failures.size()) > maxErrors;
      if (batch.stopped) break;
    }
  }
  return batch;
}

void Provider::settle(Dataset& ds, const Batch& batch) const {
  ds.changeRows([&](ChangeLog& log) {
    // Each written row is settled with its final values, all in one changeRows call.
    for (const auto& [id, values] : batch.written) log.settle(id, values);
  });
}

// The handler decides for each failed row; the database's current row is read for Merge and
// Refresh; then the log takes every decision at once.
void Provider::reconcile(Dataset& ds, std::vector<Failure>& failures, const std::string& table) {
  struct Decision {
    ReconcileAction action;
    std::optional<std::vector<db::Value>> fresh;
  };
  std::vector<Decision> decisions;
  bool abortAll = false;
  // Every decision is gathered and its database row read first, and then the log changes in a
  // single changeRows call.
  for (Failure& f : failures) {
    // Skip is the default when no handler is set. Once a handler answers Abort, later rows are
    // skipped without asking it.
    ReconcileAction action = ReconcileAction::Skip;
    if (!abortAll && ds.onReconcileError) {
      try {
        // Rethrowing gives the handler the original exception as a std::exception.
        std::rethrow_exception(f.error);
      } catch (const std::exception& e) {
        ds.onReconcileError(ds, f.rec, e, action);
      }
    }
    abortAll = abortAll || action == ReconcileAction::Abort;
    // An inserted row has no database row to read back, so Merge and Refresh get nothing for it.
    bool rereads = (action == ReconcileAction::Merge || action == ReconcileAction::Refresh) &&
                   f.rec.kind_ != UpdateKind::Insert;
    decisions.push_back({action, rereads ? reread(f.rec, table) : std::nullopt});
  }
  ds.changeRows([&](ChangeLog& log) {
    for (std::size_t k = 0; k < failures.size(); ++k) {
      const Failure& f = failures[k];
      Decision& d = decisions[k];
      switch (d.action) {
        case ReconcileAction::Abort:
        case ReconcileAction::Skip:
          break;
        case ReconcileAction::Correct:
          // Correct stores the record's new values, as the hooks left them, as the row's current
          // values. A delete has nothing to correct.
          if (f.rec.kind_ != UpdateKind::Delete) log.correct(f.id, f.rec.new_);
          break;
        case ReconcileAction::Cancel:
          log.revert(f.id);
          break;
        case ReconcileAction::Merge: {
          // The client's own changes stay; every other column takes the database's value.
          if (!d.fresh) break;
          // Take an original of A=1, B=2, a client change to A=5, and a database row now holding
          // A=1, B=9. A differs from the original and keeps 5, while B equals the original and
          // takes 9. The database row becomes the new original.
          std::vector<db::Value> merged = log.current(f.id);
          for (std::size_t i = 0; i < merged.size(); ++i)
            if (merged[i] == f.rec.old_[i]) merged[i] = (*d.fresh)[i];
          log.rebase(f.id, std::move(merged), std::move(*d.fresh));
          break;
        }
        case ReconcileAction::Refresh:
          if (d.fresh) {
            log.refresh(f.id, std::move(*d.fresh));
          } else {
            // When nothing was read back, because the row is gone or it was an insert, Refresh
            // drops the row from the log.
            log.remove(f.id, false);
          }
          break;
      }
    }
  });
}

}  // namespace incorpora::dataset
