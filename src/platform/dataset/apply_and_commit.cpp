/*
 * Hands the dataset to its provider to apply the change log with zero errors allowed, throwing
 * DatasetError when no provider is set.
 */
#include "platform/dataset/apply_and_commit.h"

#include "platform/dataset/errors.h"
#include "platform/dataset/provider.h"

namespace incorpora::dataset {

int applyAndCommit(Dataset& dataset) {
  if (!dataset.provider()) throw DatasetError("o conjunto de dados não tem provedor");
  return dataset.provider()->apply(dataset, 0);
}

}  // namespace incorpora::dataset
