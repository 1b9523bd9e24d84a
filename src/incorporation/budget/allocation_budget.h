#pragma once

#include <cstdint>

#include "platform/text/currency.h"

namespace incorpora::db {
class Connection;
}

namespace incorpora::incorporation {

// Puts back DESORC's DOTAC on every allocation of the company whose DOTAC differs from it; each
// update commits on its own. Allocations without a DESORC row keep theirs.
void syncAllocationBudgets(db::Connection& conn, std::int64_t empresa);

// Raises the company's allocation FICHA by a negative commitment's amount (-VADEM, to the cent)
// until the next sync; an allocation of another company is left alone, since no sync would put
// it back.
void raiseForNegativeCommitment(db::Connection& conn, std::int64_t ficha, std::int64_t empresa,
                                text::Currency VADEM);

}  // namespace incorpora::incorporation
