#include "common/apply_and_commit.h"

#include "platform/dataset/apply_and_commit.h"

namespace incorpora {

int ApplyAndCommit(db::Connection& connection, dataset::Dataset& cds) {
  return dataset::applyAndCommit(connection, cds);
}

}  // namespace incorpora
