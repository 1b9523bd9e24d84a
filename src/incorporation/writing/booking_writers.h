#pragma once

#include "incorporation/writing/table_writer.h"

namespace incorpora::incorporation {

// One writer for each table a commitment booking writes.
struct BookingWriters {
  explicit BookingWriters(db::Connection& conn);

  TableWriter commitments;   // DESPES; a new commitment's PKEMP from GEN_DESPES
  TableWriter liquidations;  // VIEWLIQ, by (PKEMP, NUMSUB)
  TableWriter installments;  // DESSUB, by (PKEMP, NUMSUB)
  TableWriter orders;        // ORDPAG; a new order's ORDPG from GEN_ORDPAG
  TableWriter orderLinks;    // SUBORD, by (ORDPG, PKEMP, NUMSUB)
  TableWriter movements;     // CHEQORD; a movement sent with CHEQORD 0 is numbered by the table
};

}  // namespace incorpora::incorporation
