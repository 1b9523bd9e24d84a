/*
 * Spreads inserts over successive transactions, committing and opening a new one every
 * kRowsPerCommit rows; finish commits the remainder.
 */
#include "scenario/books_writer.h"

namespace incorpora::scenario {

BatchWriter::BatchWriter(db::Connection& conn)
    : conn_(conn), tx_(std::make_unique<db::Transaction>(conn)) {}

BatchWriter::~BatchWriter() = default;

void BatchWriter::insert(const std::string& sql, const db::Params& params) {
  conn_.prepare(sql)->execute(params);
  // The count rises first, so the 20000th row triggers the first commit.
  if (++rows_ % kRowsPerCommit == 0) {
    tx_->commit();
    tx_ = std::make_unique<db::Transaction>(conn_);
  }
}

void BatchWriter::finish() { tx_->commit(); }

}  // namespace incorpora::scenario
