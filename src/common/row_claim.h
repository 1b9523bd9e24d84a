#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/db/connection.h"
#include "platform/db/transaction.h"

namespace incorpora {

// The claim tables of the generator's and the incorporation's runs.
inline constexpr const char* kGenerationClaims = "TRAVA_GERACAO";
inline constexpr const char* kIncorporationClaims = "TRAVA_INCORPORACAO";

// Creates a claim table when absent; taking a claim also makes it, for a database whose settings
// tables were made before it existed.
void CreateClaimTable(db::Connection& db, const std::string& table);

// A claim one run holds for its whole length: one row of a claim table, locked without waiting
// in a transaction of a connection of its own. A second run asking for the same row, from any
// process, is refused at once; the claim goes with the run, however the run ends (a killed
// process's transaction dies with it).
class RowClaim {
 public:
  // The claim of row `id` of `table` (a name of the program's own), or nothing when another run
  // holds it. Creates the table and the row the first time.
  static std::unique_ptr<RowClaim> take(const std::string& library, const db::ConnectParams& params,
                                        const std::string& table, std::int64_t id);
  // Lets the claim go (nothing of it was ever committed).
  ~RowClaim();

 private:
  RowClaim(std::unique_ptr<db::Connection> db, std::unique_ptr<db::Transaction> held)
      : db_(std::move(db)), held_(std::move(held)) {}

  std::unique_ptr<db::Connection> db_;
  std::unique_ptr<db::Transaction> held_;
};

}  // namespace incorpora
