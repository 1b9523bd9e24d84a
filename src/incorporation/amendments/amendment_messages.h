#pragma once

#include <string>

#include "incorporation/budget/allocation_search.h"
#include "platform/text/currency.h"
#include "platform/ui/message.h"

namespace incorpora::incorporation {

// The boxes of the decree amendments.

// Whether the entity's amendments go into the city hall's decree; asked when none of them is
// found there yet.
ui::Message includeInDecree(const std::string& decretonum);
// No city-hall allocation matches an amendment line: go on without it? `present` tells whether
// the decree needed no question; `category` is the category searched.
ui::Message amendmentAllocationMissing(const EntityAllocation& line, const std::string& category,
                                       bool present);
// The database refused the amendment; `satua` is the allocation's current balance.
ui::Message amendmentRefused(const std::string& ficha, text::Currency satua,
                             const std::string& decretonum, const std::string& dtlan,
                             text::Currency valor, const std::string& error);
// The companion decree's number belongs to a decree of the city hall's own.
ui::Message companionDecreeTaken(std::int64_t companion, const std::string& decretonum,
                                 std::int64_t nlanc);

}  // namespace incorpora::incorporation
