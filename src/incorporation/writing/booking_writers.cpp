/*
 * Builds the six table writers of a commitment booking on one connection. Each gets its table and
 * key columns, and the DESPES and ORDPAG writers also get the generator for new keys.
 */
#include "incorporation/writing/booking_writers.h"

namespace incorpora::incorporation {

BookingWriters::BookingWriters(db::Connection& conn)
    : commitments(conn, "DESPES", {"PKEMP"}, "GEN_DESPES"),
      liquidations(conn, "VIEWLIQ", {"PKEMP", "NUMSUB"}),
      installments(conn, "DESSUB", {"PKEMP", "NUMSUB"}),
      orders(conn, "ORDPAG", {"ORDPG"}, "GEN_ORDPAG"),
      orderLinks(conn, "SUBORD", {"ORDPG", "PKEMP", "NUMSUB"}),
      movements(conn, "CHEQORD", {"CHEQORD"}) {}

}  // namespace incorpora::incorporation
