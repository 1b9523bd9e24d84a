/*
 * Two predicates about amendment lines and the companion decrees the run creates.
 */
#include "common/amendment_rules.h"

namespace incorpora {

bool AmendmentIncorporated(const std::string& catec, std::int64_t ie) {
  // Kind 6 with category "X" passes; kind 6 with an empty category fails.
  return !catec.empty() && (ie == 1 || ie >= 6);
}

bool CompanionDecree(std::int64_t decreto, std::int64_t decretonum,
                     const std::string& decretotipo) {
  // Decree 10005 of type "D" numbered 10005 qualifies; 10000 does not.
  return decreto > kCompanionDecreeOffset && decretotipo == "D" && decretonum == decreto;
}

}  // namespace incorpora
