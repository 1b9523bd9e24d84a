/*
 * Builds parameterised INSERT and UPDATE statements for one table and runs them through the
 * connection. insert and update only assemble the SQL text and its parameter list in matching
 * order. run executes the statement and turns the outcome into a WriteResult holding the returned
 * key, the row count or the captured exception. A database exception is stored in the result
 * rather than passed on to the caller.
 */
#include "incorporation/writing/table_writer.h"

namespace incorpora::incorporation {

std::string WriteResult::message() const {
  std::string text;
  // Goes through report, so a result without an error gives an empty string.
  report([&text](const std::exception& e) { text = e.what(); });
  return text;
}

void WriteResult::report(const std::function<void(const std::exception&)>& show) const {
  if (!error) return;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    show(e);
  }
}

TableWriter::TableWriter(db::Connection& conn, std::string table, std::vector<std::string> key,
                         std::string generator)
    : conn_(conn),
      table_(std::move(table)),
      key_(std::move(key)),
      generator_(std::move(generator)) {}

WriteResult TableWriter::insert(const Columns& row) {
  std::string names, marks;
  db::Params params;
  auto add = [&](const std::string& name, const std::string& mark) {
    names += (names.empty() ? "" : ", ") + name;
    marks += (marks.empty() ? "" : ", ") + mark;
  };
  // With a generator, GEN_ID numbers the first key column inside the statement itself, so that
  // column takes no parameter mark.
  if (!generator_.empty()) add(key_.front(), "GEN_ID(" + generator_ + ", 1)");
  for (const auto& [name, value] : row) {
    if (value.isNull()) continue;
    add(name, "?");
    params.push_back(value);
  }
  std::string returning;
  // RETURNING lists every key column in key_ order, so an insert's result.key comes back in that
  // order.
  for (const std::string& k : key_) returning += (returning.empty() ? "" : ", ") + k;
  return run(
      "INSERT INTO " + table_ + " (" + names + ") VALUES (" + marks + ") RETURNING " + returning,
      params);
}

WriteResult TableWriter::update(const std::vector<db::Value>& key, const Columns& row) {
  std::string set, where;
  db::Params params;
  for (const auto& [name, value] : row) {
    set += (set.empty() ? "" : ", ") + name + " = ?";
    params.push_back(value);
  }
  for (std::size_t i = 0; i < key_.size(); ++i) {
    where += (where.empty() ? " WHERE " : " AND ") + key_[i] + " = ?";
    // key must hold at least one value per key column, in key_ order.
    params.push_back(key.at(i));
  }
  return run("UPDATE " + table_ + " SET " + set + where, params);
}

WriteResult TableWriter::run(const std::string& sql, const db::Params& params) {
  WriteResult result;
  try {
    db::ExecResult r = conn_.execute(sql, params);
    result.rows = r.rowsAffected;
    // An insert that returns its row counts as exactly one row, whatever rowsAffected said.
    if (r.returned) {
      result.key = r.returned->values();
      result.rows = 1;
    }
  } catch (const std::exception&) {
    // The stored exception keeps its original type, so report can rethrow it and hand it on as the
    // database raised it.
    result.error = std::current_exception();
  }
  return result;
}

}  // namespace incorpora::incorporation
