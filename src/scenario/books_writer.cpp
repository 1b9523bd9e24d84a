#include "scenario/books_writer.h"

namespace incorpora::scenario {

BatchWriter::BatchWriter(db::Connection& conn) : conn_(conn) { conn_.startTransaction(); }

BatchWriter::~BatchWriter() {
  if (conn_.inTransaction()) conn_.rollback();
}

void BatchWriter::insert(const std::string& sql, const db::Params& params) {
  conn_.prepare(sql).execute(params);
  if (++rows_ % kRowsPerCommit == 0) {
    conn_.commit();
    conn_.startTransaction();
  }
}

void BatchWriter::finish() { conn_.commit(); }

}  // namespace incorpora::scenario
