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

// A claim one run holds for its whole length: one row of a claim table naming the attachment
// (a connection of the claim's own) and the user that holds it, committed at once, so that no
// transaction stays open for the run. A second run asking for the same row, from any process, is
// refused at once while that attachment lives; the claim goes with the run however it ends: a
// killed process's attachment is gone from the database's monitoring tables, and the next run
// takes the row over. An attachment of another database user cannot be seen there: its claim is
// only taken over by a run of that user.
class RowClaim {
 public:
  // The claim of row `id` of `table` (a name of the program's own), or nothing when another run
  // holds it. Creates the table and the row the first time.
  static std::unique_ptr<RowClaim> take(const std::string& library, const db::ConnectParams& params,
                                        const std::string& table, std::int64_t id);
  // Lets the claim go.
  ~RowClaim();

 private:
  RowClaim(std::unique_ptr<db::Connection> db, std::string table, std::int64_t id)
      : db_(std::move(db)), table_(std::move(table)), id_(id) {}

  std::unique_ptr<db::Connection> db_;
  std::string table_;
  std::int64_t id_;
};

}  // namespace incorpora
