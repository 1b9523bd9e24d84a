#pragma once

#include <string>

#include "platform/dataset/dataset.h"

namespace incorpora::verification {

// The four pairs of the verification screen, in screen order.
enum class Pair { Amendments, Revenue, Budget, Extra };

// A column of the current row as text; null reads as empty.
std::string FieldText(const dataset::Dataset& ds, const std::string& field);

// Moves `right` to the row matching `left`'s current row; stays where it is when none does.
void FollowRow(Pair pair, const dataset::Dataset& left, dataset::Dataset& right);

// Whether `right`'s current row is marked against `left`'s current row.
bool RowsMatch(Pair pair, const dataset::Dataset& left, const dataset::Dataset& right);

}  // namespace incorpora::verification
