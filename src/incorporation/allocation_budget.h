#pragma once

#include <cstdint>

namespace incorpora::db {
class Connection;
}

namespace incorpora::incorporation {

// Puts back DESORC's DOTAC on every allocation of the company whose DOTAC differs from it; each
// update commits on its own. Allocations without a DESORC row keep theirs.
void syncAllocationBudgets(db::Connection& conn, std::int64_t empresa);

}  // namespace incorpora::incorporation
