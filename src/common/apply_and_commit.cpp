#include "common/apply_and_commit.h"

#include "platform/dataset/apply_and_commit.h"

namespace incorpora {

void ApplyAndCommit(db::Connection& connection, dataset::Dataset& cds) {
  dataset::applyAndCommit(connection, cds);
}

}  // namespace incorpora
