/*
 * Replays the rows a run wrote in a month with the plainest statements possible and times them, as
 * a bound to compare the run against. Inserts go through a fixed list of per-table lambdas that
 * share one Parents record, so child rows take the keys that the latest DESPES and ORDPAG inserts
 * returned. Updates become no-op UPDATEs that rewriteOf builds from the Firebird catalog.
 * monthBound splits every count over the bookings with share, runs each booking in its own
 * transaction, and reports rows, elapsed seconds and the writes it could not reproduce. A setup
 * transaction inserts one DESPES and one ORDPAG row before timing starts, so child inserts always
 * have a parent.
 */
#include "month_bound.h"

#include <functional>
#include <map>
#include <set>

#include "common/entity_locks.h"
#include "platform/db/transaction.h"
#include "timing.h"

namespace incorpora::bench {
namespace {

// The keys the last rows written carry, for the rows that hang from them.
struct Parents {
  // Key returned by the latest DESPES insert; VIEWLIQ, DESSUB and SUBORD rows take it.
  db::Value pkemp;
  // Key returned by the latest ORDPAG insert; SUBORD and CHEQORD rows take it.
  db::Value ordpg;
  // Shared NUMSUB counter, pre-incremented by each VIEWLIQ, DESSUB and SUBORD insert, so the first
  // value used is 1000001 and none of these rows repeats one.
  long long numsub = 1000000;
  // Set by monthBound to the entity's smallest positive FICHA in DESDIS; DESPES and DESALD rows
  // use it.
  int ficha = 0;
  // Smallest positive FICHA in RECDIS, taken without an entity filter; RECEIT rows use it.
  int receita = 0;
  text::Date day;
};

using Insert = std::function<void(db::Connection&, Parents&)>;

// Takes the first column of the RETURNING row, so it is only called on statements that have a
// RETURNING clause.
db::Value returned(db::ExecResult r) { return (*r.returned)[0]; }

// Parents first, so that the rows hanging from them follow within the booking.
const std::vector<std::pair<std::string, Insert>>& inserts() {
  // monthBound calls entries 0 and 1 directly for its setup rows, so DESPES and ORDPAG must stay
  // first. toInsert keeps this order too, so within a booking parents are inserted before their
  // children.
  static const std::vector<std::pair<std::string, Insert>> list = {
      {"DESPES",
       [](db::Connection& c, Parents& p) {
         // Each DESPES row replaces pkemp, so the child rows that follow hang from the newest
         // commitment; 0 is sent for the key and the stored key is read back through RETURNING.
         p.pkemp = returned(
             c.execute("INSERT INTO DESPES (PKEMP, FICHA, CODIF, DATAE, VENCI, VADEM, VAPAG, TPEM, "
                       "INCORPORADO) VALUES (0, ?, 1, ?, ?, 100, 30, 'OR', 'B') RETURNING PKEMP",
                       {p.ficha, p.day, p.day}));
       }},
      {"ORDPAG",
       [](db::Connection& c, Parents& p) {
         p.ordpg = returned(c.execute(
             "INSERT INTO ORDPAG (ORDPG, CODIF, EMPRESA, DATAE, DTPAG, VALOR, COMP) VALUES "
             "(0, 1, 2, ?, ?, 30, 'S') RETURNING ORDPG",
             {p.day, p.day}));
       }},
      {"VIEWLIQ",
       [](db::Connection& c, Parents& p) {
         c.execute(
             "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM, INCORPORADO) VALUES (?, ?, ?, "
             "60, 'S')",
             {p.pkemp, ++p.numsub, p.day});
       }},
      {"DESSUB",
       [](db::Connection& c, Parents& p) {
         c.execute(
             "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, PARCELA, DATAE, VADEM) VALUES (?, ?, "
             "1, 1, ?, 30)",
             {p.pkemp, ++p.numsub, p.day});
       }},
      {"SUBORD",
       [](db::Connection& c, Parents& p) {
         c.execute("INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB, COMP) VALUES (?, ?, ?, 'N')",
                   {p.ordpg, p.pkemp, ++p.numsub});
       }},
      {"CHEQORD",
       [](db::Connection& c, Parents& p) {
         c.execute(
             "INSERT INTO CHEQORD (CHEQORD, ORDPG, CONTA, CONTAD, CHEQN, DTLAN, VALOR) VALUES "
             "(0, ?, '5001-7', 1, '000000', ?, 30)",
             {p.ordpg, p.day});
       }},
      {"RECEIT",
       [](db::Connection& c, Parents& p) {
         c.execute(
             "INSERT INTO RECEIT (NLANC, FICHA, DTLAN, DTREC, VAREC, CONTA, CONTAD) VALUES (0, "
             "?, ?, ?, 10, '5001-7', 1)",
             {p.receita, p.day, p.day});
       }},
      {"DESALD",
       [](db::Connection& c, Parents& p) {
         c.execute("INSERT INTO DESALD (NLANC, FICHA, DTLAN, IE, VALOR) VALUES (0, ?, ?, 1, 10)",
                   {p.ficha, p.day});
       }},
      {"CONDIA_TCE",
       [](db::Connection& c, Parents& p) {
         c.execute(
             "INSERT INTO CONDIA_TCE (SEQUENCIA, DATAE, UG, BALCO, D_C, VALOR, INCORPA) VALUES "
             "(0, ?, 2, '111', 'D', 10, 'S')",
             {p.day});
       }},
  };
  return list;
}

// Rewrites rows of a table as they are: one row a statement by its primary key, or, for the
// set-based updates, a range of perRow rows of a one-column key.
struct Rewrite {
  std::string sql;
  std::vector<db::Params> params;  // one execution's, taken in turn
};

// Primary key columns of the table in key order, read from the catalog's constraint and index
// segment tables; the result is empty when the table has no primary key.
std::vector<std::string> primaryKey(db::Connection& conn, const std::string& table) {
  std::vector<std::string> key;
  for (auto rs =
           conn.query("SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C JOIN "
                      "RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME WHERE "
                      "C.RDB$RELATION_NAME = ? AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' ORDER BY "
                      "S.RDB$FIELD_POSITION",
                      {table});
       rs.next();)
    key.push_back(rs[0].asText());
  return key;
}

// The last stored column that is not part of the key.
std::optional<std::string> lastColumn(db::Connection& conn, const std::string& table) {
  // Sorting by field position in descending order and taking FIRST 1 picks the highest-positioned
  // column that is neither computed nor part of the primary key; the result is nullopt when there
  // is none.
  auto column = conn.queryOne(
      "SELECT FIRST 1 TRIM(R.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON "
      "F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = ? AND "
      "F.RDB$COMPUTED_BLR IS NULL AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS C "
      "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME WHERE "
      "C.RDB$RELATION_NAME = R.RDB$RELATION_NAME AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND "
      "S.RDB$FIELD_NAME = R.RDB$FIELD_NAME) ORDER BY R.RDB$FIELD_POSITION DESC",
      {table});
  if (!column) return std::nullopt;
  return (*column)[0].asText();
}

std::optional<Rewrite> rewriteOf(db::Connection& conn, std::string table, long long rows,
                                 long long perStatement) {
  // Updates counted against VIEWLIQ are rewritten on DESLIQ.
  if (table == "VIEWLIQ") table = "DESLIQ";
  std::vector<std::string> key = primaryKey(conn, table);
  std::optional<std::string> set = lastColumn(conn, table);
  // A range update compares one column with BETWEEN, so it needs a single-column key. Without a
  // key or a column to set there is no rewrite, and the caller reports the table as left out.
  if (key.empty() || !set || (perStatement > 1 && key.size() > 1)) return std::nullopt;
  std::string where, columns;
  for (const std::string& k : key) {
    where += (where.empty() ? "" : " AND ") + k + " = ?";
    columns += (columns.empty() ? "" : ", ") + k;
  }
  if (perStatement > 1) where = key[0] + " BETWEEN ? AND ?";
  Rewrite r;
  // Setting the column to itself leaves the data unchanged while the row is still written, so its
  // update triggers fire.
  r.sql = "UPDATE " + table + " SET " + *set + " = " + *set + " WHERE " + where;
  std::vector<db::Params> keys;
  // Keys of the first rows rows in key order. A table holding fewer rows yields fewer keys, and
  // monthBound then cycles through them.
  for (auto rs = conn.query("SELECT FIRST " + std::to_string(rows) + " " + columns + " FROM " +
                            table + " ORDER BY " + columns);
       rs.next();)
    keys.push_back(rs.row().values());
  if (perStatement == 1) {
    r.params = std::move(keys);
  } else {
    // Each group of perStatement consecutive keys becomes one BETWEEN range from its first key to
    // its last, and a trailing partial group is dropped. With 10 keys and perStatement 4, the
    // ranges cover keys 0 to 3 and 4 to 7, and the last two keys go unused.
    for (std::size_t i = 0; i + perStatement <= keys.size(); i += perStatement)
      r.params.push_back({keys[i][0], keys[i + perStatement - 1][0]});
  }
  // An empty table, or fewer keys than one group, leaves nothing to execute.
  if (r.params.empty()) return std::nullopt;
  return r;
}

// Of count rows spread over bookings, those of booking b.
long long share(long long count, int bookings, int b) {
  // The floor differences telescope, so the shares add up to count exactly: 10 rows over 3
  // bookings give 3, 3 and 4.
  return count * (b + 1) / bookings - count * b / bookings;
}

}  // namespace

MonthBound monthBound(db::Connection& conn, const Writes& writes, int bookings, text::Date day,
                      int empresa, bool liftLock) {
  MonthBound bound;
  Parents parents;
  parents.day = day;
  // Dereferences the aggregate row directly; MIN always returns one row.
  parents.ficha = static_cast<int>((*conn.queryOne(
      "SELECT MIN(FICHA) FROM DESDIS WHERE EMPRESA = ? AND FICHA > 0", {empresa}))[0]
                                       .asInt());
  parents.receita = static_cast<int>(
      (*conn.queryOne("SELECT MIN(FICHA) FROM RECDIS WHERE FICHA > 0"))[0].asInt());
  std::vector<std::pair<Insert, long long>> toInsert;
  std::set<std::string> known;
  // known lists every table that has an insert lambda; toInsert keeps only the tables the run
  // inserted into, in the list's order.
  for (const auto& [table, insert] : inserts()) {
    known.insert(table);
    auto it = writes.find(table);
    if (it != writes.end() && it->second.inserted > 0)
      toInsert.emplace_back(insert, it->second.inserted);
  }
  std::vector<std::pair<Rewrite, long long>> toUpdate;
  // perStatement is rows divided by statements. Plain updates pass the count twice and so get one
  // key per statement, while bulk updates get ranges. Each booking shares out the count of
  // statements, not of rows.
  auto update = [&](const std::string& table, long long rows, long long statements) {
    if (rows == 0) return;
    if (auto r = rewriteOf(conn, table, rows, rows / statements))
      toUpdate.emplace_back(std::move(*r), statements);
    else
      bound.leftOut.push_back(table + " update " + std::to_string(rows));
  };
  for (const auto& [table, w] : writes) {
    // TABEMPRESA writes are neither replayed nor reported.
    if (table == "TABEMPRESA") continue;
    // Inserts into tables with no lambda, and all deletes, are only reported in leftOut.
    if (w.inserted > 0 && !known.contains(table))
      bound.leftOut.push_back(table + " insert " + std::to_string(w.inserted));
    if (w.deleted > 0) bound.leftOut.push_back(table + " delete " + std::to_string(w.deleted));
    update(table, w.updated, w.updated);
    update(table, w.bulkUpdated, w.bulkStatements);
  }
  std::string lock = std::to_string(empresa);
  {
    // The rows that hang from a commitment or an order have one from the start.
    db::Transaction setup(conn);
    // saved carries what ReleaseEntityLock hands back, for RestoreEntityLock to put in place
    // again.
    std::string saved;
    ReleaseEntityLock(conn, lock, saved);
    // DESPES is inserted before ORDPAG, so pkemp and ordpg hold keys even when the run inserted no
    // rows into those tables.
    inserts()[0].second(conn, parents);
    inserts()[1].second(conn, parents);
    RestoreEntityLock(conn, lock, saved);
    setup.commit();
  }
  // For each rewrite, how many of its parameter sets have been used so far, carried across
  // bookings. It is keyed by address, which stays valid because toUpdate is not changed after it
  // is filled.
  std::map<const Rewrite*, std::size_t> next;
  // Timing starts after the catalog lookups and the setup transaction.
  auto start = Clock::now();
  for (int b = 0; b < bookings; ++b) {
    db::Transaction scope(conn);
    std::string saved;
    // liftSeconds counts only the release and restore calls, and that time is also included in
    // seconds.
    if (liftLock) {
      auto lift = Clock::now();
      ReleaseEntityLock(conn, lock, saved);
      bound.liftSeconds += secondsSince(lift);
    }
    for (auto& [insert, count] : toInsert)
      for (long long i = share(count, bookings, b); i > 0; --i, ++bound.rows) insert(conn, parents);
    for (auto& [rewrite, count] : toUpdate)
      for (long long i = share(count, bookings, b); i > 0; --i) {
        // The index wraps around the parameter sets: with 3 sets and 5 statements, the sets used
        // are 0, 1, 2, 0, 1.
        std::size_t& at = next[&rewrite];
        // A range update adds every row it touched.
        bound.rows +=
            conn.execute(rewrite.sql, rewrite.params[at++ % rewrite.params.size()]).rowsAffected;
      }
    if (liftLock) {
      auto restore = Clock::now();
      RestoreEntityLock(conn, lock, saved);
      bound.liftSeconds += secondsSince(restore);
    }
    scope.commit();
  }
  bound.seconds = secondsSince(start);
  return bound;
}

}  // namespace incorpora::bench
