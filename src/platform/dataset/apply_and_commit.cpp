#include "platform/dataset/apply_and_commit.h"

#include "platform/dataset/errors.h"
#include "platform/dataset/provider.h"

namespace incorpora::dataset {

int applyAndCommit(db::Connection& connection, Dataset& dataset) {
  if (dataset.state() != DatasetState::Browse) dataset.post();
  if (!dataset.provider()) throw DatasetError("o conjunto de dados não tem provedor");
  if (!connection.inTransaction()) connection.startTransaction();
  try {
    // The log is merged only after the commit succeeded, so a failed commit loses nothing.
    return dataset.provider()->apply(dataset, 0, [&](bool failed) {
      if (failed) {
        connection.rollback();
      } else {
        connection.commit();
      }
    });
  } catch (...) {
    if (connection.inTransaction()) connection.rollback();
    throw;
  }
}

}  // namespace incorpora::dataset
