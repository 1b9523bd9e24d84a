#pragma once

#include <cstdint>
#include <string>

#include "interchange/file_set_reader.h"
#include "platform/db/connection.h"
#include "verification/comparison.h"

namespace incorpora::verification {

// What the command-line verification compares beyond the screen's four pairs, for the entity
// (its company at the city hall) and one month of its file set.
struct BooksCheck {
  db::Connection& db;
  const interchange::FileSet& files;
  int month = 0;
  int year = 0;
  std::int64_t empresa = 0;
};

// The month's journal per account: debits and credits of INCORPA_DIARIO_{mm}.XML against the
// entity's CONDIA_TCE rows of that month ("DIARIO", measures "DEBITO" and "CREDITO").
void CompareJournal(const BooksCheck& check, Comparison& out);
// The carried-over groups of the month in INCORPAE.XML against the situation, at the month's
// end, of the commitments on the entity's 3211 allocations, per (ANO_RESTO, CODLO_ANT,
// CFPRO_ANT, CATEC_ANT) ("RESTOS", measures "EMPENHADO", "LIQUIDADO", "PAGO").
void CompareCarriedOver(const BooksCheck& check, Comparison& out);
// The entity's payment orders that no installment and no commitment links ("ORDEM"), and the
// bank movements of those orders ("MOVIMENTO"): each one that holds an amount differs (the
// undo of a month zeroes its orders and their movements and leaves them unlinked).
void FindUnlinkedOrders(const BooksCheck& check, Comparison& out);

// All three, after the screen's own comparison.
void CompareBooks(const BooksCheck& check, Comparison& out);

// The loaded screen's four pairs and then the three checks above: everything the run's own
// judgement, the screen and `verificar` compare.
Comparison CompareAll(TFrmChekInc& form);

}  // namespace incorpora::verification
