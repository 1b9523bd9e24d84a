#pragma once

#include <filesystem>

#include "platform/db/connection.h"

namespace incorpora::bench {

// One pass over the year: every movement the months sum, grouped by allocation (or revenue
// code) and month. Gives its seconds.
double onePassOverTheYear(db::Connection& db, int year);

// The bound of a generation as a person runs it, measured on the entity's database: one pass
// over the year's movements, the set's summary rows written into tables of their shape (one
// transaction), and the set's packets written again.
struct GenerationBound {
  double pass = 0;
  double rows = 0;
  double packets = 0;
  double seconds() const { return pass + rows + packets; }
};
GenerationBound generationBound(db::Connection& db, int year, const std::filesystem::path& files);

}  // namespace incorpora::bench
