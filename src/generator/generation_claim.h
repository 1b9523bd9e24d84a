#pragma once

#include <memory>
#include <string>

#include "platform/db/connection.h"
#include "platform/db/transaction.h"

namespace incorpora::generator {

// The claim a generation run holds on its database for its whole length: the one row of
// TRAVA_GERACAO, locked without waiting in a transaction of a connection of its own. The staging
// tables are one per database, so a second run on it, from any process, is refused.
class GenerationClaim {
 public:
  // The claim, or nothing when another run holds it. Creates the table and its row the first
  // time.
  static std::unique_ptr<GenerationClaim> take(const std::string& library,
                                               const db::ConnectParams& params);
  // Lets the claim go (nothing of it was ever committed).
  ~GenerationClaim();

 private:
  GenerationClaim(std::unique_ptr<db::Connection> db, std::unique_ptr<db::Transaction> held)
      : db_(std::move(db)), held_(std::move(held)) {}

  std::unique_ptr<db::Connection> db_;
  std::unique_ptr<db::Transaction> held_;
};

}  // namespace incorpora::generator
