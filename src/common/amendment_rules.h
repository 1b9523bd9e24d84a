#pragma once

#include <cstdint>
#include <string>

namespace incorpora {

// Where a supplement goes when the decree's amendments typed at the city hall are of another
// kind: a decree of type "D" keyed and numbered DECRETO + kCompanionDecreeOffset.
constexpr std::int64_t kCompanionDecreeOffset = 10000;

// Whether the run writes an amendment line: kinds 1 and 6 up, with a category. Kinds 2 and 3 are
// made by hand at the city hall, 4 and 5 never.
bool AmendmentIncorporated(const std::string& catec, std::int64_t ie);

// Whether a city-hall decree is the companion the run created for decree DECRETO - offset.
bool CompanionDecree(std::int64_t decreto, std::int64_t decretonum, const std::string& decretotipo);

}  // namespace incorpora
