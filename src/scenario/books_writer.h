#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/db/connection.h"
#include "platform/db/transaction.h"
#include "scenario/scenario.h"

namespace incorpora::scenario {

// Inserts with cached prepared statements in large transactions: one commit every
// kRowsPerCommit rows, so that big scenarios build in reasonable time. What is not finished is
// rolled back.
class BatchWriter {
 public:
  static constexpr int kRowsPerCommit = 20000;
  explicit BatchWriter(db::Connection& conn);
  ~BatchWriter();
  void insert(const std::string& sql, const db::Params& params);
  void finish();
  std::int64_t rows() const { return rows_; }

 private:
  db::Connection& conn_;
  std::unique_ptr<db::Transaction> tx_;
  std::int64_t rows_ = 0;
};

// Writes one database's registers and movements (registers.cpp, movements.cpp).
void writeRegisters(const Scenario& scenario, const Books& books, BatchWriter& out);
void writeMovements(const Scenario& scenario, const Books& books, BatchWriter& out);

}  // namespace incorpora::scenario
