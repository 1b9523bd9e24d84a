#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "generator/entity_filter.h"
#include "interchange/file_set_checks.h"
#include "interchange/file_set_reader.h"
#include "platform/db/connection.h"

namespace incorpora::generator {

// A written set that the city hall's checks would refuse: it is not moved into place.
class GeneratedSetRefused : public std::runtime_error {
 public:
  explicit GeneratedSetRefused(std::vector<interchange::FileSetFault> faults);
  const std::vector<interchange::FileSetFault>& faults() const { return faults_; }

 private:
  std::vector<interchange::FileSetFault> faults_;
};

// The files just written, read back as the city hall reads them and checked the same way for
// months 1..month of the year: throws GeneratedSetRefused with what the checks find. Returns the
// text of the control file that names them.
std::string CheckedControlText(db::Connection& db, const EntityFilter& filter, int year, int month,
                               const interchange::FileSet& written);

// The problems file's lines for a refused set, in the form of the generator's other checks.
std::vector<std::string> RefusedSetFindings(const GeneratedSetRefused& refused);

}  // namespace incorpora::generator
