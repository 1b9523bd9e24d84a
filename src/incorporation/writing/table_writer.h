#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/connection.h"

namespace incorpora::incorporation {

// A row as a booking writes it: column names with their values, in writing order.
using Columns = std::vector<std::pair<std::string, db::Value>>;

// What a write did: the row's key as the database holds it (an insert), the rows it reached, or
// the database's refusal. A refused write leaves nothing behind: a statement fails whole.
struct WriteResult {
  std::vector<db::Value> key;
  std::int64_t rows = 0;
  std::exception_ptr error;

  bool ok() const { return !error; }
  std::string message() const;
  // Hands the refusal to `show` as the exception the database raised.
  void report(const std::function<void(const std::exception&)>& show) const;
};

// Writes the rows of one table with parameterised statements, prepared once per shape by the
// connection and kept across bookings. Never throws for a refused row: the result says it.
class TableWriter {
 public:
  // `key`: the columns that find a row. `generator`: the sequence that numbers the first key
  // column of a new row, drawn by the insert itself; empty when the booking gives every key.
  TableWriter(db::Connection& conn, std::string table, std::vector<std::string> key,
              std::string generator = {});

  // A null value leaves its column out, to the table's default or trigger.
  WriteResult insert(const Columns& row);
  // Writes every given column of the row found by `key` (in the key columns' order); rows 0
  // when there is none.
  WriteResult update(const std::vector<db::Value>& key, const Columns& row);

 private:
  WriteResult run(const std::string& sql, const db::Params& params);

  db::Connection& conn_;
  std::string table_;
  std::vector<std::string> key_;
  std::string generator_;
};

}  // namespace incorpora::incorporation
