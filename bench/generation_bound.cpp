/*
 * Measures the three parts of a generation's bound on the entity's database. The first part runs
 * four grouped queries over the year's movements. The second re-inserts the rows of the INCORPA
 * and INCORPAE packets into BENCH_ copies of their staging tables in one transaction. The third
 * saves the set's XML packets again into a sibling folder. generationBound runs these in that
 * order and stores each in GenerationBound. Only the writing work is timed: table creation,
 * dropping and packet loading are left out.
 */
#include "generation_bound.h"

#include <string>

#include "interchange/staging_tables.h"
#include "platform/dataset/packet.h"
#include "platform/db/transaction.h"
#include "platform/text/date.h"
#include "timing.h"

namespace incorpora::bench {
namespace fs = std::filesystem;

namespace {

// Inserts the packet's rows into a table made like the staging table it came from.
double writeRows(db::Connection& db, const std::string& table, const fs::path& file) {
  for (const auto& staging : interchange::kStagingTables) {
    // Only the entry with exactly this name is used; a name missing from kStagingTables creates no
    // table.
    if (staging.name != table) continue;
    std::string create(staging.create);
    // Renames the first occurrence of the name in the CREATE text, so "CREATE TABLE INCORPA ("
    // becomes "CREATE TABLE BENCH_INCORPA (".
    create.replace(create.find(table), table.size(), "BENCH_" + table);
    db.execute(create);
  }
  dataset::Dataset rows = dataset::loadPacket(file);
  // Columns and placeholders follow the packet's field order, e.g. fields A, B, C give "(A,B,C)
  // VALUES (?,?,?)".
  std::string columns, marks;
  for (const auto& field : rows.fields()) {
    columns += (columns.empty() ? "" : ",") + field.name;
    marks += marks.empty() ? "?" : ",?";
  }
  const std::string sql =
      "INSERT INTO BENCH_" + table + " (" + columns + ") VALUES (" + marks + ")";
  // The clock starts after the table exists and the packet is loaded, so only the inserts and
  // their commit are counted.
  auto start = Clock::now();
  {
    db::Transaction tx(db);
    for (rows.first(); !rows.eof(); rows.next()) {
      db::Params values;
      for (int i = 0; i < rows.fieldCount(); ++i) values.push_back(rows.value(i));
      db.execute(sql, values);
    }
    tx.commit();
  }
  double seconds = secondsSince(start);
  // Dropped after timing, so a later call can create the table again.
  db.execute("DROP TABLE BENCH_" + table);
  return seconds;
}

double writePackets(const fs::path& files) {
  // Packets go to "<files>.de-novo", which is removed at the end, so the set itself is left
  // untouched.
  fs::path again = files.string() + ".de-novo";
  fs::create_directories(again);
  double seconds = 0;
  for (const auto& entry : fs::directory_iterator(files)) {
    // The comparison is case-sensitive: files ending in ".xml" are skipped.
    if (entry.path().extension() != ".XML") continue;
    dataset::Dataset packet = dataset::loadPacket(entry.path());
    auto start = Clock::now();
    dataset::savePacket(packet, again / entry.path().filename());
    seconds += secondsSince(start);
  }
  fs::remove_all(again);
  return seconds;
}

}  // namespace

double onePassOverTheYear(db::Connection& db, int year) {
  // December 31 is bound to the single parameter of each query, so every pass covers all movements
  // up to the year's end.
  const text::Date end{year, 12, 31};
  const char* passes[] = {
      "SELECT DESPES.FICHA, DESPES.CATEC, EXTRACT(MONTH FROM DESPES.DATAE), SUM(DESPES.VADEM) "
      "FROM DESPES INNER JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA WHERE DESPES.DATAE <= ? "
      "GROUP BY 1, 2, 3",
      "SELECT DESPES.FICHA, DESPES.CATEC, EXTRACT(MONTH FROM VIEWLIQ.DATAE), SUM(VIEWLIQ.VADEM) "
      "FROM VIEWLIQ INNER JOIN DESPES ON DESPES.PKEMP = VIEWLIQ.PKEMP INNER JOIN DESDIS ON "
      "DESDIS.FICHA = DESPES.FICHA WHERE VIEWLIQ.DATAE <= ? AND DESDIS.EXTRA = 'N' GROUP BY 1, 2, "
      "3",
      "SELECT DESPES.FICHA, DESPES.CATEC, EXTRACT(MONTH FROM VIEWVAPAG.DTPAG), "
      "SUM(VIEWVAPAG.VAPAG) FROM VIEWVAPAG INNER JOIN DESPES ON DESPES.PKEMP = VIEWVAPAG.PKEMP "
      "INNER JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA WHERE VIEWVAPAG.DTPAG <= ? GROUP BY 1, 2, "
      "3",
      "SELECT RECDIS.CODRE, EXTRACT(MONTH FROM RECEIT.DTLAN), SUM(RECEIT.VAREC) FROM RECEIT LEFT "
      "JOIN RECDIS ON RECDIS.FICHA = RECEIT.FICHA WHERE RECDIS.FICHA > 0 AND RECEIT.DTLAN <= ? "
      "GROUP BY 1, 2",
  };
  auto start = Clock::now();
  // Each row is fetched and discarded, so the timing includes reading every group.
  for (const char* sql : passes)
    for (auto rs = db.query(sql, {end}); rs.next();) {
    }
  return secondsSince(start);
}

GenerationBound generationBound(db::Connection& db, int year, const fs::path& files) {
  GenerationBound bound;
  bound.pass = onePassOverTheYear(db, year);
  bound.rows = writeRows(db, "INCORPA", files / "INCORPA.XML") +
               writeRows(db, "INCORPAE", files / "INCORPAE.XML");
  bound.packets = writePackets(files);
  return bound;
}

}  // namespace incorpora::bench
