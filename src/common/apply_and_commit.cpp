#include "common/apply_and_commit.h"

#include "app/sql_connection.h"
#include "platform/dataset/apply_and_commit.h"

namespace incorpora {

int ApplyAndCommit(app::SqlConnection& connection, dataset::Dataset& cds) {
  return dataset::applyAndCommit(connection.db(), cds);
}

}  // namespace incorpora
