// Client-dataset figures on a main-summary-shaped packet: build, save, load, filter, index,
// locate, and applying changed rows to an embedded Firebird database.
//   bench_dataset [ROWS] [APPLIED]     (defaults 100000 and 10000)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/dataset/apply_and_commit.h"
#include "platform/dataset/packet.h"
#include "platform/dataset/provider.h"
#include "platform/db/connection.h"

namespace {

using namespace incorpora;
using dataset::Dataset;
using dataset::FieldDef;
using dataset::FieldType;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Wall time of body on the steady clock, in seconds.
double seconds(const std::function<void()>& body) {
  auto start = Clock::now();
  body();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Resident memory (VmRSS) or its peak (VmHWM) in MB, from /proc (0 where there is none).
double residentMb(const char* which = "VmRSS:") {
  std::ifstream in("/proc/self/status");
  std::string key;
  // /proc/self/status is read as whitespace-separated words. The word after the key is in kB, so
  // "VmRSS: 204800 kB" gives 200.
  while (in >> key) {
    if (key == which) {
      double kb = 0;
      in >> kb;
      return kb / 1024;
    }
  }
  return 0;
}

// The staging table's columns, in its order.
const char* kColumns[][2] = {{"MES", "INTEGER"},
                             {"FICHA", "INTEGER"},
                             {"QUANTAS", "INTEGER"},
                             {"CODLO", "VARCHAR(6)"},
                             {"CFPRO", "VARCHAR(21)"},
                             {"CATEC", "VARCHAR(21)"},
                             {"DOTAC", "NUMERIC(14,2)"},
                             {"VINGRUPO", "VARCHAR(3)"},
                             {"VINCODIGO", "VARCHAR(3)"},
                             {"FONINDUSO", "INTEGER"},
                             {"FONGRUPO", "VARCHAR(4)"},
                             {"FONCODIGO", "VARCHAR(4)"},
                             {"ESFERA", "VARCHAR(2)"},
                             {"BALCO", "VARCHAR(6)"},
                             {"BALCO_TCE", "VARCHAR(21)"},
                             {"NOMECODLO", "VARCHAR(50)"},
                             {"VADEM", "NUMERIC(14,2)"},
                             {"LIQ_ACUMULADO", "NUMERIC(14,2)"},
                             {"VAPAG_ACUMULADO", "NUMERIC(14,2)"},
                             {"VADEM_ACUMULADO", "NUMERIC(14,2)"},
                             {"VAPAG", "NUMERIC(14,2)"},
                             {"APAGAR", "NUMERIC(14,2)"},
                             {"LIQ", "NUMERIC(14,2)"},
                             {"SATUA", "NUMERIC(14,2)"},
                             {"ALTDO", "NUMERIC(14,2)"},
                             {"FICHAREC", "INTEGER"},
                             {"FONINDUSOREC", "INTEGER"},
                             {"FONGRUPOREC", "VARCHAR(3)"},
                             {"FONCODIGOREC", "VARCHAR(4)"},
                             {"CODRE", "VARCHAR(30)"},
                             {"NOMRE", "VARCHAR(50)"},
                             {"TOTOR", "NUMERIC(14,2)"},
                             {"VAREC", "NUMERIC(14,2)"},
                             {"VAREC_ACUMULADO", "NUMERIC(14,2)"}};

// Maps a column's SQL type to a field. Every NUMERIC becomes fixed 14,2, and a VARCHAR's size is
// read from its ninth character on, so "VARCHAR(21)" gives stoi("21)") = 21.
FieldDef fieldOf(const char* name, const std::string& sql) {
  FieldDef f;
  f.name = name;
  if (sql == "INTEGER") {
    f.type = FieldType::Integer;
  } else if (sql.rfind("NUMERIC", 0) == 0) {
    f.type = FieldType::Fixed;
    f.size = 14;
    f.scale = 2;
  } else {
    f.type = FieldType::String;
    f.size = std::stoi(sql.substr(8));
  }
  return f;
}

db::Value money(unsigned& seed) {
  // One linear congruential step in unsigned arithmetic, which wraps. The value below is seed
  // modulo 10,000,000 at scale 2, so at most 99999.99.
  seed = seed * 1103515245 + 12345;
  return db::Decimal{static_cast<std::int64_t>(seed % 10000000), 2};
}

// Expenditure rows (CODRE null) and one revenue row in eight (CODLO null), months 1..12.
Dataset summary(int rows) {
  Dataset ds;
  for (auto& c : kColumns) ds.addField(fieldOf(c[0], c[1]));
  // Change logging is off while building, so the appends are not logged; it is turned back on at
  // the end so that later edits are.
  ds.logChanges = false;
  unsigned seed = 7;
  for (int i = 0; i < rows; ++i) {
    ds.append();
    ds.setValue("MES", i % 12 + 1);
    // Rows 7, 15, 23 and so on are revenue rows, one in eight, and they leave FICHA and the
    // expenditure columns empty.
    if (i % 8 == 7) {
      ds.setValue("CODRE", "1112" + std::to_string(5000 + i % 700));
      ds.setValue("NOMRE", "Receita de impostos sobre a propriedade " + std::to_string(i % 700));
      ds.setValue("BALCO", "411" + std::to_string(i % 10));
      ds.setValue("VAREC", money(seed));
      ds.setValue("VAREC_ACUMULADO", money(seed));
      ds.post();
      continue;
    }
    // Twelve consecutive rows share a FICHA: rows 0 to 11 get 0, except revenue row 7.
    ds.setValue("FICHA", i / 12);
    // Every fiftieth row gets a CODLO starting with 99, which the filters below exclude: row 0
    // gives 991000 and row 1 gives 021001.
    ds.setValue("CODLO", (i % 50 == 0 ? "99" : "02") + std::to_string(1000 + i % 97));
    ds.setValue("CFPRO", "04.122.0002.2." + std::to_string(100 + i % 300));
    ds.setValue("CATEC", "3390" + std::to_string(3000 + i % 40));
    ds.setValue("NOMECODLO", "Secretaria Municipal de Administração");
    ds.setValue("VINGRUPO", "001");
    ds.setValue("VINCODIGO", "001");
    ds.setValue("ESFERA", "F");
    // The seed starts at 7 and runs on across rows, so each run builds the same values.
    for (const char* m : {"DOTAC", "VADEM", "LIQ_ACUMULADO", "VAPAG_ACUMULADO", "VADEM_ACUMULADO",
                          "VAPAG", "APAGAR", "LIQ", "ALTDO"})
      ds.setValue(m, money(seed));
    ds.post();
  }
  ds.logChanges = true;
  return ds;
}

void line(const char* what, const std::string& figure) {
  std::printf("%-52s %s\n", what, figure.c_str());
}

std::string rate(double count, double secs, const char* unit) {
  char buf[96];
  // Prints the seconds and the count per second, e.g. 100000 rows in 0.5 s shows 200000 rows/s.
  std::snprintf(buf, sizeof buf, "%10.3f s  %12.0f %s/s", secs, count / secs, unit);
  return buf;
}

void applyToFirebird(int applied) {
  const char* lib =
      std::getenv("INCORPORA_FBCLIENT") ? std::getenv("INCORPORA_FBCLIENT") : "libfbclient.so.2";
  fs::path file = fs::temp_directory_path() / ("bench-ds-" + std::to_string(getpid()) + ".fdb");
  // A file left by an earlier run with the same pid is removed first.
  fs::remove(file);
  db::ConnectParams params;
  params.database = file.string();
  auto conn = db::Connection::create(lib, params);
  // ID comes first, so a field's index in the table is one more than in the source dataset.
  std::string ddl = "CREATE TABLE INCORPA (ID INTEGER NOT NULL PRIMARY KEY";
  for (auto& c : kColumns) ddl += std::string(", ") + c[0] + " " + c[1];
  conn->execute(ddl + ")");

  dataset::Provider provider(*conn, "SELECT * FROM INCORPA");
  provider.updateMode = dataset::UpdateMode::KeyOnly;
  Dataset ds;
  ds.setProvider(&provider);
  ds.open();
  Dataset source = summary(applied);
  int id = 0;
  // Copies each summary row after its new ID, with field f of source going to field f + 1.
  for (source.first(); !source.eof(); source.next()) {
    ds.append();
    ds.setValue("ID", ++id);
    for (int f = 0; f < source.fieldCount(); ++f) ds.setValue(f + 1, source.value(f));
    ds.post();
  }
  int errors = 0;
  // Each apply adds applyAndCommit's return to errors and prints rows per second, then statements
  // per row and the connection's cached statement count.
  auto apply = [&](const char* what) {
    std::uint64_t before = conn->statementsRun();
    line(what, rate(applied, seconds([&] { errors += dataset::applyAndCommit(ds); }), "rows"));
    char figures[96];
    std::snprintf(figures, sizeof figures, "%.2f statements/row, %zu cached statements",
                  static_cast<double>(conn->statementsRun() - before) / applied,
                  conn->cachedStatementCount());
    line("", figures);
  };
  apply("apply inserts (one transaction)");
  // Sets every row's VADEM to its record number, for the key-only update pass.
  for (ds.first(); !ds.eof(); ds.next()) {
    ds.edit();
    ds.setValue("VADEM", text::Currency::fromInt(ds.recNo()));
    ds.post();
  }
  apply("apply updates, key only (one transaction)");
  // Compared on every column: rows differ in the columns changed and in the null ones.
  provider.updateMode = dataset::UpdateMode::WhereAll;
  const char* changed[] = {"VADEM", "LIQ", "VAPAG", "NOMRE"};
  for (ds.first(); !ds.eof(); ds.next()) {
    ds.edit();
    // The column changed cycles with the record number: record 5 sets LIQ to 5, and record 94 sets
    // VAPAG to 4.
    ds.setValue(changed[ds.recNo() % 4], ds.recNo() % 90);
    ds.post();
  }
  apply("apply updates, compare all (one transaction)");
  // Back to key-only for the delete pass.
  provider.updateMode = dataset::UpdateMode::KeyOnly;
  ds.first();
  while (!ds.eof()) ds.remove();
  apply("apply deletes, key only (one transaction)");
  // Printed only when some apply reported errors.
  if (errors) std::printf("errors: %d\n", errors);
  conn->close();
  fs::remove(file);
}

}  // namespace

int main(int argc, char** argv) {
  // Row counts come from atoi, so text that is not a number gives 0.
  const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int applied = argc > 2 ? std::atoi(argv[2]) : 10000;
  fs::path file =
      fs::temp_directory_path() / ("bench-incorpa-" + std::to_string(getpid()) + ".xml");
  std::printf("%d rows of %zu columns\n", rows, std::size(kColumns));

  double before = residentMb();
  Dataset ds;
  line("build in memory", rate(rows, seconds([&] { ds = summary(rows); }), "rows"));
  // Memory figures are differences in resident size, so they include anything else the process
  // allocated meanwhile.
  line("memory of the dataset", std::to_string(residentMb() - before) + " MB");

  line("save (Windows-1252)", rate(rows, seconds([&] { dataset::savePacket(ds, file); }), "rows"));
  double mb = static_cast<double>(fs::file_size(file)) / (1024 * 1024);
  std::printf("%-52s %.1f MB\n", "file size", mb);
  // The built dataset is released before loading, so the next difference covers the loaded one.
  ds = Dataset();
  before = residentMb();
  double loadSecs = seconds([&] { ds = dataset::loadPacket(file); });
  line("load", rate(rows, loadSecs, "rows"));
  line("load", rate(mb, loadSecs, "MB"));
  line("memory after load", std::to_string(residentMb() - before) + " MB");
  line("peak memory of the process so far", std::to_string(residentMb("VmHWM:")) + " MB");

  // Filter texts with '*' patterns. Each is timed from setting it to counting the rows it keeps,
  // then switched off.
  for (const char* filter :
       {"CODLO<>'99*' AND CODRE<>'9999*' AND NOT CODRE='1723*' AND MES=6",
        "BALCO='' AND CODLO<>'' AND (VADEM_ACUMULADO <> 0 OR VAPAG_ACUMULADO<>0 OR APAGAR<>0) "
        "AND NOT(CODLO='99*') And Mes=6"}) {
    int kept = 0;
    double secs = seconds([&] {
      ds.setFilter(filter);
      ds.setFiltered(true);
      kept = ds.recordCount();
    });
    std::printf("%-52s %s  (%d kept)\n", "filter", rate(rows, secs, "rows").c_str(), kept);
    ds.setFiltered(false);
  }
  line("index MES;CODLO", rate(rows, seconds([&] { ds.setIndexFieldNames("MES;CODLO"); }), "rows"));
  line("index MES descending", rate(rows, seconds([&] {
                                      dataset::IndexDef desc;
                                      desc.name = "INDICE";
                                      desc.fields = "MES";
                                      desc.descending = true;
                                      ds.addIndex(desc);
                                      ds.setIndexName("INDICE");
                                    }),
                                    "rows"));
  // FICHA values run from 0 to rows/12 - 1, and every one of them is held by some expenditure row,
  // so each locate here targets a value that is present.
  ds.setIndexFieldNames("FICHA");
  int found = 0;
  line("locate FICHA on its index", rate(10000, seconds([&] {
                                           for (int i = 0; i < 10000; ++i)
                                             found += ds.locate("FICHA", {i % (rows / 12)});
                                         }),
                                         "locates"));
  // The empty index name drops the FICHA index before the scan figure.
  ds.setIndexFieldNames("");
  // Searches for the hundred highest FICHA values.
  line("locate FICHA by scan", rate(100, seconds([&] {
                                      for (int i = 0; i < 100; ++i)
                                        found += ds.locate("FICHA", {rows / 12 - 1 - i});
                                    }),
                                    "locates"));
  line("save again", rate(rows, seconds([&] { dataset::savePacket(ds, file); }), "rows"));
  fs::remove(file);
  applyToFirebird(applied);
  // Exits 1 only if no locate found its row.
  return found > 0 ? 0 : 1;
}
