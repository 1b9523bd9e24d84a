#pragma once

namespace incorpora::dataset {
class Dataset;
}

namespace incorpora {

// Posts a pending edit and writes the dataset's changes in one transaction, committed only when
// every row went through; nothing is shown. Returns the rows that failed.
int ApplyAndCommit(dataset::Dataset& cds);

}  // namespace incorpora
