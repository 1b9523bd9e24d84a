#pragma once

#include <cstdint>
#include <string>

#include "platform/text/currency.h"
#include "platform/text/date.h"

namespace incorpora::app {
class TDM;
}
namespace incorpora::dataset {
class Dataset;
}

namespace incorpora::incorporation {

// What an "AN" commitment says: the commitment it reduces, by how much, when and why.
struct AnnulmentCommitment {
  std::int64_t annulled = 0;  // PKEMPA
  std::int64_t ficha = 0;
  text::Currency value;  // the reduction, written negated
  std::int64_t codif = 0;
  text::Date date;
  std::string history;  // PRODU
};

// Fills the row being edited or appended in cds (the form's cdsDespes) as that annulment,
// with the reduced commitment's classification.
void fillAnnulmentCommitment(app::TDM& dm, dataset::Dataset& cds, const AnnulmentCommitment& a);

}  // namespace incorpora::incorporation
