#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "incorporation/writing/table_writer.h"
#include "platform/text/currency.h"
#include "platform/text/date.h"

namespace incorpora::app {
class TDM;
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

// The reduced commitment's columns an annulment copies.
const std::vector<std::string>& annulledClassification();

// The columns an annulment writes, new or rewritten; the classification only when the reduced
// commitment was found.
Columns annulmentCommitmentColumns(const AnnulmentCommitment& a,
                                   const std::optional<Columns>& classification);

// The reduced commitment's classification as the database holds it; nothing when it is gone.
std::optional<Columns> annulledClassificationOf(app::TDM& dm, std::int64_t pkemp);

}  // namespace incorpora::incorporation
