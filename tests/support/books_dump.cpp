/*
 * Turns a database's books into sorted text lines per table, so that two databases can be compared
 * line by line. A Dumper first reads commitments, orders, credit orders and decrees into
 * descriptions. It then writes each generated key as the description of the row it names, so runs
 * that number rows differently still give equal lines. dumpBooksExceptCompany keeps only the rows
 * outside one company's predicate. othersDifferences and dumpDifferences compare two such dumps,
 * which relies on each table's lines being sorted by rows().
 */
#include "support/books_dump.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>

namespace incorpora::testing {
namespace {

// A generated key column, and what it is written as.
enum class Key { Commitment, Order, CreditOrder, Decree, Omitted };

// Lookup is by "TABLE.COLUMN" first and then by the bare column. For example, NOTA.NOTA is left
// out, while NOTA.PKEMP is written as the commitment it names.
const std::map<std::string, Key> kKeyColumns = {
    {"PKEMP", Key::Commitment},     {"PKEMPA", Key::Commitment},
    {"PKEMPR", Key::Commitment},    {"ORDPG", Key::Order},
    {"ORDCRE", Key::CreditOrder},   {"DECRETO", Key::Decree},
    {"NEMPG", Key::Omitted},        {"CHEQORD.CHEQORD", Key::Omitted},
    {"RECEIT.NLANC", Key::Omitted}, {"DESALD.NLANC", Key::Omitted},
    {"ORDCAI.NLANC", Key::Omitted}, {"CONDIA_TCE.SEQUENCIA", Key::Omitted},
    {"NOTA.NOTA", Key::Omitted}};

// Where a table's rows belong to a company (the parameter).
const std::map<std::string, std::string> kCompanyRows = {
    {"TABEMPRESA", "EMPRESA = ?"},
    {"CONFIG", "EMPRESA = ?"},
    {"INCORPORACAO_MES", "EMPRESA = ?"},
    {"DESDIS", "EMPRESA = ?"},
    {"RECDIS", "EMPRESA = ?"},
    {"EXTRA", "EMPRESA = ?"},
    {"ORDPAG", "EMPRESA = ?"},
    {"DESCON", "EMPRESA = ?"},
    {"CONPLA_VELU", "EMPRESA = ?"},
    {"CONDIA_TCE", "UG = ?"},
    {"DESPES", "FICHA IN (SELECT FICHA FROM DESDIS WHERE EMPRESA = ?)"},
    {"DESORC", "FICHA IN (SELECT FICHA FROM DESDIS WHERE EMPRESA = ?)"},
    {"DESALD", "FICHA IN (SELECT FICHA FROM DESDIS WHERE EMPRESA = ?)"},
    {"RECEIT", "FICHA IN (SELECT FICHA FROM RECDIS WHERE EMPRESA = ?)"},
    {"DESSUB",
     "PKEMP IN (SELECT P.PKEMP FROM DESPES P JOIN DESDIS D ON D.FICHA = P.FICHA "
     "WHERE D.EMPRESA = ?)"},
    {"DESLIQ",
     "PKEMP IN (SELECT P.PKEMP FROM DESPES P JOIN DESDIS D ON D.FICHA = P.FICHA "
     "WHERE D.EMPRESA = ?)"},
    {"NOTA",
     "PKEMP IN (SELECT P.PKEMP FROM DESPES P JOIN DESDIS D ON D.FICHA = P.FICHA "
     "WHERE D.EMPRESA = ?)"},
    // A link is the company's when its order and its commitment both are: a link from the
    // company's order to another company's commitment stays among the others' rows.
    {"EMPORD",
     "ORDPG IN (SELECT ORDPG FROM ORDPAG WHERE EMPRESA = ?) AND PKEMP IN (SELECT "
     "P.PKEMP FROM DESPES P JOIN DESDIS D ON D.FICHA = P.FICHA WHERE D.EMPRESA = ?)"},
    {"SUBORD",
     "ORDPG IN (SELECT ORDPG FROM ORDPAG WHERE EMPRESA = ?) AND PKEMP IN (SELECT "
     "P.PKEMP FROM DESPES P JOIN DESDIS D ON D.FICHA = P.FICHA WHERE D.EMPRESA = ?)"},
    {"CHEQORD", "ORDPG IN (SELECT ORDPG FROM ORDPAG WHERE EMPRESA = ?)"},
    {"ORDCRE", "CONTA IN (SELECT CONTA FROM DESCON WHERE EMPRESA = ?)"},
    {"ORDCAI", "CONTA IN (SELECT CONTA FROM DESCON WHERE EMPRESA = ?)"}};

// Rows of no company that a run may add for its entity (decrees, journal accounts, an extra
// item's revenue code and unit): the rows there before must stay as they were.
const std::set<std::string> kSharedTables = {"CADDECRETO", "CONPLA_TCE", "RECTAB", "TABUNIDADE"};
// The module's own run tables hold no books.
const std::set<std::string> kRunTables = {"INCORPA", "INCORPAD", "INCORPAE", "INCORPA_RP"};
// Claims hold no books.
const std::set<std::string> kClaimTables = {"TRAVA_GERACAO", "TRAVA_INCORPORACAO"};

// Keeps a null apart from an empty or zero value in the dumped lines.
std::string text(const db::Value& v) { return v.isNull() ? "<null>" : v.asText(); }

// Holds the key descriptions read once at construction, so keys are described as the rows stood
// when the Dumper was made.
class Dumper {
 public:
  explicit Dumper(db::Connection& db) : db_(db) {
    describe(Key::Commitment, "SELECT PKEMP, FICHA, DATAE, TPEM, VADEM, CATEC FROM DESPES");
    describe(Key::Order, "SELECT ORDPG, EMPRESA, DATAE, DTPAG, VALOR, CODIF FROM ORDPAG");
    describe(Key::CreditOrder, "SELECT ORDCRE, DTLAN, CONTA, NOME, VALOR FROM ORDCRE");
    describe(Key::Decree, "SELECT DECRETO, DECRETONUM, DECRETOTIPO FROM CADDECRETO");
  }

  // User tables only: system relations and views are excluded, in name order, and the claim tables
  // are dropped.
  std::vector<std::string> tables() {
    std::vector<std::string> out;
    for (auto rs = db_.query(
             "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND "
             "RDB$VIEW_BLR IS NULL ORDER BY 1");
         rs.next();)
      if (!kClaimTables.contains(rs[0].asText())) out.push_back(rs[0].asText());
    return out;
  }

  // One line per row, as "COLUMN=value|" for each column not left out; where is appended as-is
  // after the table name, so it must be empty or start with a space.
  std::vector<std::string> rows(const std::string& table, const std::string& where,
                                const db::Params& params) {
    std::vector<std::string> out;
    for (auto rs = db_.query("SELECT * FROM " + table + where, params); rs.next();) {
      std::string line;
      for (std::size_t i = 0; i < rs.columns().size(); ++i) {
        const std::string& column = rs.columns()[i].name;
        auto key = keyOf(table, column);
        // Omitted columns vanish from the line, so rows that differ only in such a number give the
        // same line.
        if (key == Key::Omitted) continue;
        line += column + "=" + (key ? name(*key, rs[i]) : text(rs[i])) + "|";
      }
      out.push_back(line);
    }
    // Sorted so that othersDifferences can binary_search and dumpDifferences can run
    // set_difference on these vectors.
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  // The first selected column is the key; the rest, each followed by "/", form its description.
  // For example, a decree row gives "DECRETONUM/DECRETOTIPO/" values, keyed by DECRETO's text.
  void describe(Key key, const std::string& sql) {
    for (auto rs = db_.query(sql); rs.next();) {
      std::string d;
      for (std::size_t i = 1; i < rs.columns().size(); ++i) d += text(rs[i]) + "/";
      names_[key][rs[0].asText()] = d;
    }
  }
  static std::optional<Key> keyOf(const std::string& table, const std::string& column) {
    auto it = kKeyColumns.find(table + "." + column);
    if (it == kKeyColumns.end()) it = kKeyColumns.find(column);
    if (it == kKeyColumns.end()) return std::nullopt;
    return it->second;
  }
  // A key that names no row (0, or a row gone) is written as it is.
  std::string name(Key key, const db::Value& v) {
    if (v.isNull()) return "<null>";
    // operator[] creates an empty map for a kind with no rows, so the lookup then fails and the
    // raw value is written.
    auto it = names_[key].find(v.asText());
    return it == names_[key].end() ? v.asText() : "(" + it->second + ")";
  }

  db::Connection& db_;
  std::map<Key, std::map<std::string, std::string>> names_;
};

}  // namespace

BooksDump dumpBooks(db::Connection& cityHall) {
  Dumper dumper(cityHall);
  BooksDump out;
  // Every table is dumped in full, run tables included, with no predicate.
  for (const std::string& table : dumper.tables()) out[table] = dumper.rows(table, "", {});
  return out;
}

BooksDump dumpBooksExceptCompany(db::Connection& cityHall, std::int64_t company) {
  Dumper dumper(cityHall);
  BooksDump out;
  for (const std::string& table : dumper.tables()) {
    // Run tables are skipped entirely.
    if (kRunTables.contains(table)) continue;
    auto owner = kCompanyRows.find(table);
    // Tables that belong to no company are dumped whole.
    if (owner == kCompanyRows.end()) {
      out[table] = dumper.rows(table, "", {});
      continue;
    }
    const std::string& predicate = owner->second;
    // One copy of the company for each placeholder. EMPORD and SUBORD have two, the others one.
    db::Params params(std::count(predicate.begin(), predicate.end(), '?'), db::Value(company));
    // "IS NOT TRUE" keeps rows where the predicate is false or null. A row whose FICHA is null, or
    // whose FICHA is in no DESDIS row, therefore stays among the others' rows.
    out[table] = dumper.rows(table, " WHERE (" + predicate + ") IS NOT TRUE", params);
  }
  return out;
}

// after is taken by value because its shared tables are trimmed here. A line in a shared table
// that was absent before is dropped, so additions pass. A removed or changed row still shows as
// missing.
std::string othersDifferences(const BooksDump& before, BooksDump after) {
  for (const std::string& table : kSharedTables) {
    if (!after.contains(table)) continue;
    static const std::vector<std::string> none;
    const std::vector<std::string>& was = before.contains(table) ? before.at(table) : none;
    std::erase_if(after[table], [&](const std::string& line) {
      // was is sorted by rows(), which binary_search requires.
      return !std::binary_search(was.begin(), was.end(), line);
    });
  }
  return dumpDifferences(before, after);
}

std::string dumpDifferences(const BooksDump& expected, const BooksDump& actual) {
  std::set<std::string> tables;
  for (const auto& [t, _] : expected) tables.insert(t);
  for (const auto& [t, _] : actual) tables.insert(t);
  std::string out;
  static const std::vector<std::string> none;
  for (const std::string& t : tables) {
    // Copies, so a table present on one side only is compared with an empty list and all its lines
    // are reported.
    auto e = expected.contains(t) ? expected.at(t) : none;
    auto a = actual.contains(t) ? actual.at(t) : none;
    std::vector<std::string> missing, extra;
    std::set_difference(e.begin(), e.end(), a.begin(), a.end(), std::back_inserter(missing));
    std::set_difference(a.begin(), a.end(), e.begin(), e.end(), std::back_inserter(extra));
    // "-" marks lines only in expected, "+" lines only in actual, each prefixed with its table.
    for (const auto& line : missing) out += t + " - " + line + "\n";
    for (const auto& line : extra) out += t + " + " + line + "\n";
  }
  return out;
}

}  // namespace incorpora::testing
