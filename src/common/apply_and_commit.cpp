#include "common/apply_and_commit.h"

#include "platform/dataset/apply_and_commit.h"

namespace incorpora {

// The dataset's provider holds the connection the changes go to.
void ApplyAndCommit(app::SqlConnection&, dataset::Dataset& cds) { dataset::applyAndCommit(cds); }

}  // namespace incorpora
