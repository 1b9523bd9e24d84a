/*
 * Chooses the default link group and code, and the default source group, for new extra-budget rows
 * by querying the VINCODIGO and FONGRUPO registers. defaultLinkGroup branches on the client's
 * state: one state gets a fixed pair, others get an ordered list of fallback queries tried through
 * firstFound, and any other state checks for the usual pair before falling back to the register's
 * first link. Each call queries again; nothing is kept between calls.
 */
#include "incorporation/extra_budget/allocation_defaults.h"

#include <vector>

namespace incorpora::incorporation {

namespace {

constexpr const char* kFirstLink =
    "SELECT FIRST 1 VINGRUPO,VINCODIGO FROM VINCODIGO ORDER BY VINGRUPO,VINCODIGO";

// The first of the statements that returns a row; the previous value (none) otherwise.
LinkGroup firstFound(db::Connection& conn, const std::vector<const char*>& statements) {
  // Statements are tried in order and the first one that returns a row wins, so each list runs
  // from the most specific query to the register-wide kFirstLink.
  for (const char* sql : statements) {
    if (auto row = conn.queryOne(sql)) return {(*row)[0].asText(), (*row)[1].asText()};
  }
  // Both group and code are empty when no statement finds a row, which happens only on an empty
  // register.
  return {};
}

}  // namespace

LinkGroup defaultLinkGroup(db::Connection& conn, const std::string& EST) {
  // This pair is returned without looking at the register.
  if (EST == "SP") return {"110", "000"};
  if (EST == "MS")
    return firstFound(
        conn, {"SELECT FIRST 1 VINGRUPO,VINCODIGO FROM VINCODIGO WHERE VINGRUPO='000' AND "
               "VINCODIGO='000'",
               "SELECT FIRST 1 VINGRUPO,VINCODIGO FROM VINCODIGO WHERE VINGRUPO='000' ORDER BY "
               "VINGRUPO,VINCODIGO",
               kFirstLink});
  if (EST == "PI" || EST == "RR")
    return firstFound(
        conn, {"SELECT FIRST 1 VINGRUPO,VINCODIGO FROM VINCODIGO WHERE VINGRUPO='100' AND "
               "VINCODIGO='000'",
               "SELECT FIRST 1 VINGRUPO,VINCODIGO FROM VINCODIGO WHERE VINGRUPO='000' AND "
               "VINCODIGO='000' ORDER BY VINGRUPO,VINCODIGO",
               "SELECT FIRST 1 VINGRUPO,VINCODIGO FROM VINCODIGO WHERE VINCODIGO='000' ORDER BY "
               "VINGRUPO,VINCODIGO",
               kFirstLink});
  // COUNT(*) returns exactly one row, so the row is present even when the pair is absent.
  auto usual =
      conn.queryOne("SELECT COUNT(*) FROM VINCODIGO WHERE VINGRUPO='001' AND VINCODIGO='001'");
  if ((*usual)[0].asInt() > 0) return {"001", "001"};
  return firstFound(conn, {kFirstLink});
}

std::string defaultSourceGroup(db::Connection& conn) {
  // The existence check comes first, so '01' is chosen even when it is not the register's first
  // group.
  if (conn.queryOne("SELECT 1 FROM FONGRUPO WHERE FONGRUPO='01'")) return "01";
  auto first = conn.queryOne("SELECT FIRST 1 FONGRUPO FROM FONGRUPO");
  // Without ORDER BY, which group counts as first is left to the database.
  return first ? (*first)[0].asText() : std::string();
}

}  // namespace incorpora::incorporation
