#pragma once

#include <string>

#include "platform/db/connection.h"

namespace incorpora::testing {

// Small hand-made ledgers for the schema tests: registers, then commitments with their
// liquidations and payments written the way the suite writes them.
class Ledger {
 public:
  explicit Ledger(db::Connection& conn);

  // Company 1, unit 010100, supplier 1, account "C1" with detail 1, allocation `ficha`
  // (budget DOTAC) and revenue allocation 1.
  void addRegisters();
  void addAllocation(int ficha, const char* dotac, const char* extra = "N");
  // Returns the new commitment's PKEMP.
  int commit(int ficha, const char* date, const char* amount, const char* tpem = "OR",
             int pkempa = 0);
  void liquidate(int pkemp, int numsub, const char* date, const char* amount, int numsuba = 0);
  // An installment with its payment order; paid orders count on `date`.
  void pay(int pkemp, int numsub, const char* date, const char* amount, bool paid = true);
  void amend(int ficha, const char* date, const char* amount, int kind = 1);

 private:
  db::Connection& conn_;
};

}  // namespace incorpora::testing
