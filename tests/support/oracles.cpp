/*
 * Checks, after incorporation, that the city hall's books agree with the entity's file set or with
 * the entity's own database, and returns readable differences instead of failing. Most checks
 * reduce both sides to Sums, amounts summed per joined key, through booked for SQL and inFile for
 * dataset files; compare then reports keys that differ and treats all-zero groups as absent. The
 * SQL templates carry a {company} placeholder that forCompany fills with a company filter at the
 * city hall or drops for the entity's database. atMonthEnd runs every month-end check; monthUndone
 * and entitySituation compare against the previous month and the entity's books.
 */
#include "support/oracles.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include "common/entity_situation.h"
#include "interchange/file_set.h"
#include "platform/dataset/packet.h"
#include "platform/text/currency.h"
#include "platform/text/date.h"

namespace incorpora::testing::oracles {
namespace {

namespace fs = std::filesystem;
using text::Currency;
using text::Date;

// Group key (columns joined) -> amounts.
using Sums = std::map<std::string, std::vector<Currency>>;

Date lastDay(const Entity& entity, int month) {
  // Uses Date::daysInMonth, so for a leap year month 2 ends on the 29th.
  return {entity.year, month, Date::daysInMonth(entity.year, month)};
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  // For example {"A", "B", "C"} gives "A / B / C".
  for (const std::string& p : parts) out += (out.empty() ? "" : " / ") + p;
  return out;
}

void add(Sums& sums, const std::string& key, const std::vector<Currency>& amounts) {
  std::vector<Currency>& into = sums[key];
  // Amounts are added by position, and the stored vector grows to the longer length: {1, 2} then
  // {3} gives {4, 2}.
  into.resize(std::max(into.size(), amounts.size()));
  for (std::size_t i = 0; i < amounts.size(); ++i) into[i] += amounts[i];
}

// The first keyColumns columns make the key, the others are amounts (null reads as 0).
Sums booked(db::Connection& db, const std::string& sql, const db::Params& params,
            std::size_t keyColumns) {
  Sums out;
  for (db::ResultSet rs = db.query(sql, params); rs.next();) {
    std::vector<std::string> key;
    std::vector<Currency> amounts;
    for (std::size_t i = 0; i < rs.columns().size(); ++i) {
      if (i < keyColumns)
        key.push_back(rs[i].isNull() ? "" : rs[i].asText());
      else
        amounts.push_back(rs[i].asCurrency());
    }
    // Rows with the same key are summed into one group.
    add(out, joined(key), amounts);
  }
  return out;
}

// The rows of a file the predicate keeps, summed per key fields.
Sums inFile(const fs::path& file, const std::function<bool(const dataset::Dataset&)>& keep,
            const std::vector<const char*>& keyFields,
            const std::vector<const char*>& amountFields) {
  dataset::Dataset rows;
  dataset::loadFromFile(rows, file);
  Sums out;
  for (rows.first(); !rows.eof(); rows.next()) {
    // Rows the predicate rejects add nothing, not even an empty group.
    if (!keep(rows)) continue;
    std::vector<std::string> key;
    for (const char* f : keyFields) key.push_back(rows.value(f).asText());
    std::vector<Currency> amounts;
    for (const char* f : amountFields) amounts.push_back(rows.value(f).asCurrency());
    add(out, joined(key), amounts);
  }
  return out;
}

bool allZero(const std::vector<Currency>& amounts) {
  // Currency{} is the zero the comparison uses.
  return std::all_of(amounts.begin(), amounts.end(),
                     [](const Currency& c) { return c == Currency{}; });
}

std::string shown(const std::vector<Currency>* amounts) {
  if (!amounts) return "(none)";
  std::string out;
  for (const Currency& c : *amounts) out += (out.empty() ? "" : " ") + c.toString();
  return out;
}

// Groups whose amounts are all zero count as absent on either side.
Differences compare(const std::string& what, const Sums& books, const Sums& expected) {
  // Returns null both for a missing group and for an all-zero one, so a group booked as zeros and
  // a group never booked compare equal.
  auto find = [](const Sums& sums, const std::string& key) -> const std::vector<Currency>* {
    auto it = sums.find(key);
    return it == sums.end() || allZero(it->second) ? nullptr : &it->second;
  };
  // The union of both sides' keys, held in a std::set, so the differences come out ordered by key.
  std::set<std::string> keys;
  for (const Sums* s : {&books, &expected})
    for (const auto& [key, amounts] : *s) keys.insert(key);
  Differences out;
  for (const std::string& key : keys) {
    const auto* b = find(books, key);
    const auto* e = find(expected, key);
    // A group is reported when only one side has it or both have it with different amounts; shown
    // prints the side's amounts space-separated, or "(none)".
    if ((b == nullptr) != (e == nullptr) || (b && *b != *e))
      out.push_back(what + " " + key + ": books " + shown(b) + ", expected " + shown(e));
  }
  return out;
}

void append(Differences& into, const Differences& more) {
  into.insert(into.end(), more.begin(), more.end());
}

bool startsWithAny(const std::string& text, std::initializer_list<const char*> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [&](const char* p) { return text.starts_with(p); });
}

// Extra-budget allocations the extra pass books: neither carried-over nor 3237.
bool extraBudgetBalco(const std::string& balco) {
  // An empty BALCO fails too, so a summary row without an account never counts as extra-budget
  // here.
  return !balco.empty() && !startsWithAny(balco, {"32110", "3237"});
}

// Units starting with 99 are left out; budgetSituation's file filter drops the same units, so both
// sides cover the same rows. Parameters: the situation date, then the company when restricted.
constexpr const char* kBudgetSituation =
    "SELECT D.CODLO, D.CFPRO, P.CATEC, SUM(A.VADEM), SUM(A.VALIQ), SUM(A.VAPAG) FROM "
    "CALCULA_SITUACAO(?) A JOIN DESPES P ON P.PKEMP = A.PKEMP JOIN DESDIS D ON D.FICHA = P.FICHA "
    "WHERE D.CODLO NOT STARTING WITH '99' {company} GROUP BY 1, 2, 3";

// The two excluded prefixes match extraBudgetBalco, which filters the file side of extraBudgetPaid
// and extraBudgetRevenue.
constexpr const char* kExtraPaid =
    "SELECT D.BALCO, SUM(A.VAPAG) FROM CALCULA_SITUACAO(?) A JOIN DESDIS D ON D.FICHA = A.FICHA "
    "WHERE D.EXTRA = 'S' AND D.BALCO NOT STARTING WITH '32110' AND D.BALCO NOT STARTING WITH "
    "'3237' {company} GROUP BY 1";

// Sums every entry dated up to the given day, so the amount is accumulated to that date, like the
// file's VAREC_ACUMULADO.
constexpr const char* kExtraRevenue =
    "SELECT D.BALCO, SUM(R.VAREC) FROM RECEIT R JOIN RECDIS D ON D.FICHA = R.FICHA WHERE "
    "D.EXTRA = 'S' AND D.BALCO NOT STARTING WITH '32110' AND D.BALCO NOT STARTING WITH '3237' "
    "AND R.DTLAN <= ? {company} GROUP BY 1";

// Codes starting with 9999 are left out; extraBudgetRevenue picks such rows from the file and
// compares them per account instead.
constexpr const char* kRevenue =
    "SELECT D.CODRE, SUM(R.VAREC) FROM RECEIT R JOIN RECDIS D ON D.FICHA = R.FICHA WHERE "
    "D.CODRE NOT STARTING WITH '9999' AND R.DTLAN <= ? {company} GROUP BY 1";

// The year of origin is the commitment's year when ANO_RESTO is empty, as the file states it.
constexpr const char* kCarriedOver =
    "SELECT CASE WHEN COALESCE(P.ANO_RESTO, '') = '' THEN CAST(EXTRACT(YEAR FROM P.DATAE) AS "
    "VARCHAR(4)) ELSE P.ANO_RESTO END, P.CODLO_ANT, P.CFPRO_ANT, P.CATEC_ANT, SUM(A.VADEM), "
    "SUM(A.VALIQ), SUM(A.VAPAG) FROM CALCULA_SITUACAO(?) A JOIN DESPES P ON P.PKEMP = A.PKEMP "
    "JOIN DESDIS D ON D.FICHA = A.FICHA WHERE D.BALCO STARTING WITH '3211' {company} GROUP BY "
    "1, 2, 3, 4";

// The query for the city hall (restricted to the entity's company) or for the entity's database.
std::string forCompany(std::string sql, bool restricted) {
  // 9 is the length of "{company}", and only its first occurrence is replaced; with the filter
  // added, the company must follow every other parameter.
  sql.replace(sql.find("{company}"), 9, restricted ? "AND D.EMPRESA = ?" : "");
  return sql;
}

Sums atCityHall(db::Connection& cityHall, const char* sql, const Entity& entity, int month,
                std::size_t keyColumns) {
  // Parameters in placeholder order: the month's last day, then the company.
  return booked(cityHall, forCompany(sql, true), {lastDay(entity, month), entity.company},
                keyColumns);
}

Sums atEntity(db::Connection& books, const char* sql, const Entity& entity, int month,
              std::size_t keyColumns) {
  // The entity's database is queried without a company filter, so it takes only the date.
  return booked(books, forCompany(sql, false), {lastDay(entity, month)}, keyColumns);
}

// Revenue codes the city hall keeps for the entity.
Sums keptCodes(db::Connection& cityHall, const Sums& revenue, const Entity& entity) {
  // Codes the city hall has a RECDIS row for under the entity's company; the entity's other codes
  // are dropped before comparing, so they are not reported as missing at the city hall.
  std::set<std::string> kept;
  for (db::ResultSet rs =
           cityHall.query("SELECT CODRE FROM RECDIS WHERE EMPRESA = ?", {entity.company});
       rs.next();)
    kept.insert(rs[0].asText());
  Sums out;
  for (const auto& [code, amounts] : revenue)
    if (kept.contains(code)) out.emplace(code, amounts);
  return out;
}

// The journal columns both sides keep; the key, the company and the mark are the run's own.
constexpr const char* kJournalColumns[] = {"LANCAMENTO", "DATAE",    "BALCO",     "TITCO",
                                           "D_C",        "VALOR",    "HISTORICO", "FONGRUPO",
                                           "FONCODIGO",  "VINGRUPO", "VINCODIGO"};

// One value as both sides compare it: empty and null alike, numbers and dates by value.
std::string journalText(const char* column, const db::Value& v) {
  // Null and empty text become the same empty value before any column-specific reading.
  if (v.isNull() || v.asText().empty()) return "";
  std::string name = column;
  // Dates compare in ISO form, amounts through Currency and LANCAMENTO as an integer, so textual
  // differences in those forms do not count as mismatches.
  if (name == "DATAE") return v.asDate().iso();
  if (name == "VALOR") return v.asCurrency().toString();
  if (name == "LANCAMENTO") return std::to_string(v.asInt());
  return v.asText();
}

std::multiset<std::string> fileJournal(const Entity& entity, int month) {
  dataset::Dataset rows;
  dataset::loadFromFile(rows, entity.files / interchange::journalFile(month));
  const Date first{entity.year, month, 1};
  const Date last = lastDay(entity, month);
  std::multiset<std::string> out;
  for (rows.first(); !rows.eof(); rows.next()) {
    Date day = rows.value("DATAE").asDate();
    // The journal file can hold other days; only lines dated within the month are kept, as
    // journal() asks the city hall for that same range.
    if (day < first || last < day) continue;
    std::string line;
    for (const char* c : kJournalColumns)
      line += (rows.hasField(c) ? journalText(c, rows.value(c)) : "") + "|";
    out.insert(line);
  }
  return out;
}

// Whether the city hall sends a supplement of the decree (DECRETONUM, DECRETOTIPO) of kind IE to
// the decree's companion, DECRETO + 10000, and that number is an unrelated decree's: the run
// reports the line and leaves it out.
bool companionTaken(db::Connection& cityHall, const db::Value& number, const db::Value& type,
                    std::int64_t kind) {
  // Only lines of kinds 1, 8 and 9 can be reported as taken; lines of any other kind are kept.
  if (kind != 1 && kind != 8 && kind != 9) return false;
  // Matches the line's decree when the lowest IE among its amendments not yet incorporated differs
  // from the line's kind, and a decree keyed DECRETO + 10000 exists that is not marked as its own
  // companion. For decree 25, a row 10025 of type D numbered 10025 does not count as taken; any
  // other row keyed 10025 does.
  return cityHall
      .queryOne(
          "SELECT 1 FROM CADDECRETO C WHERE C.DECRETONUM = ? AND C.DECRETOTIPO = ? AND (SELECT "
          "FIRST 1 A.IE FROM DESALD A WHERE A.DESALD_INCORPA IS NULL AND A.DECRETO = C.DECRETO "
          "ORDER BY A.IE) <> ? AND EXISTS (SELECT 1 FROM CADDECRETO K WHERE K.DECRETO = "
          "C.DECRETO + 10000 AND NOT (K.DECRETOTIPO = 'D' AND K.DECRETONUM = C.DECRETO + 10000))",
          {number, type, kind})
      .has_value();
}

// An amendment as the city hall holds it: its amount, and where: the allocation's unit, function
// and category, and the decree's number and type.
struct Placed {
  Currency amount;
  std::string place;
};

std::string place(const std::vector<db::Value>& values) {
  std::vector<std::string> parts;
  // Null parts become empty text, matching how booked reads null keys.
  for (const db::Value& v : values) parts.push_back(v.isNull() ? "" : v.asText());
  return joined(parts);
}

// The category of the city hall's allocation that takes the line: the modality's when the city
// hall executes its budget at that level, the line's own otherwise.
std::string allocationCategory(const std::string& catec, bool modality) {
  // With modality, a category such as "3.3.90.39.01" becomes "3.3.90.00.00": its first six
  // characters followed by ".00.00".
  return modality ? catec.substr(0, 6) + ".00.00" : catec;
}

// Amendment lines the run incorporates up to the month, by NLANC, with where they belong.
std::map<std::int64_t, Placed> incorporatedLines(db::Connection& cityHall, const Entity& entity,
                                                 int month, bool modality) {
  dataset::Dataset decrees;
  dataset::loadFromFile(decrees, entity.files / interchange::kDecreeFile);
  std::set<std::int64_t> dated;
  // Decrees without DTLAN, or dated after the month's last day, never enter dated, so their lines
  // are not expected yet.
  for (decrees.first(); !decrees.eof(); decrees.next())
    if (!decrees.value("DTLAN").isNull() &&
        !(lastDay(entity, month) < decrees.value("DTLAN").asDate()))
      dated.insert(decrees.value("DECRETO").asInt());
  dataset::Dataset lines;
  dataset::loadFromFile(lines, entity.files / interchange::kAmendmentsFile);
  std::map<std::int64_t, Placed> out;
  for (lines.first(); !lines.eof(); lines.next()) {
    std::int64_t kind = lines.value("IE").asInt();
    const std::string catec = lines.value("CATEC").asText();
    // A line is skipped when it has no category, its kind is 2 to 5, its decree is not yet dated
    // or its companion number is taken.
    if (catec.empty() || !(kind == 1 || kind >= 6) ||
        !dated.contains(lines.value("DECRETO").asInt()) ||
        companionTaken(cityHall, lines.value("DECRETONUM"), lines.value("DECRETOTIPO"), kind))
      continue;
    // Keyed by NLANC, so a repeated NLANC keeps the line read last.
    out[lines.value("NLANC").asInt()] = {
        lines.value("VALOR").asCurrency(),
        place({lines.value("CODLO"), lines.value("CFPRO"), allocationCategory(catec, modality),
               lines.value("DECRETONUM"), lines.value("DECRETOTIPO")})};
  }
  return out;
}

// Every carried-over commitment the run wrote holds its whole amount as its balance, with
// nothing of it sub-committed.
Differences carriedOverBalances(db::Connection& cityHall, const Entity& entity,
                                const std::string& what) {
  Differences out;
  // IS DISTINCT FROM makes a null SALDOSUB or SUBEMPENHADO a difference too; the check covers
  // every such commitment of the company, whatever its month.
  for (db::ResultSet rs = cityHall.query(
           "SELECT P.PKEMP, P.VADEM, P.SALDOSUB, P.SUBEMPENHADO FROM DESPES P JOIN DESDIS D ON "
           "D.FICHA = P.FICHA WHERE D.BALCO STARTING WITH '3211' AND D.EMPRESA = ? AND P.TPEM = "
           "'EX' AND P.INCORPORADO = 'P' AND (P.SALDOSUB IS DISTINCT FROM P.VADEM OR "
           "P.SUBEMPENHADO IS DISTINCT FROM 0) ORDER BY P.PKEMP",
           {entity.company});
       rs.next();)
    out.push_back(what + " commitment " + rs[0].asText() + ": VADEM " + rs[1].asText() +
                  ", SALDOSUB " + (rs[2].isNull() ? "null" : rs[2].asText()) + ", SUBEMPENHADO " +
                  (rs[3].isNull() ? "null" : rs[3].asText()));
  return out;
}

}  // namespace

std::string listed(const Differences& differences) {
  std::string out;
  // Each difference goes on its own indented line after a newline; an empty list gives an empty
  // string.
  for (const std::string& d : differences) out += "\n  " + d;
  return out;
}

Differences budgetSituation(db::Connection& cityHall, const Entity& entity, int month) {
  Sums file =
      inFile(entity.files / interchange::kSummaryFile,
             [month](const dataset::Dataset& r) {
               std::string codlo = r.value("CODLO").asText();
               // Summary rows of the month whose unit is set and does not start with 99, the same
               // units kBudgetSituation keeps.
               return r.value("MES").asInt() == month && !codlo.empty() && !codlo.starts_with("99");
             },
             {"CODLO", "CFPRO", "CATEC"}, {"VADEM_ACUMULADO", "LIQ_ACUMULADO", "VAPAG_ACUMULADO"});
  return compare("budget (month " + std::to_string(month) + ")",
                 atCityHall(cityHall, kBudgetSituation, entity, month, 3), file);
}

Differences extraBudgetPaid(db::Connection& cityHall, const Entity& entity, int month) {
  Sums file = inFile(entity.files / interchange::kSummaryFile,
                     [month](const dataset::Dataset& r) {
                       // Rows in a unit starting with 99 whose account passes extraBudgetBalco,
                       // the accounts kExtraPaid keeps.
                       return r.value("MES").asInt() == month &&
                              r.value("CODLO").asText().starts_with("99") &&
                              extraBudgetBalco(r.value("BALCO").asText());
                     },
                     {"BALCO"}, {"VAPAG_ACUMULADO"});
  return compare("extra-budget paid (month " + std::to_string(month) + ")",
                 atCityHall(cityHall, kExtraPaid, entity, month, 1), file);
}

Differences extraBudgetRevenue(db::Connection& cityHall, const Entity& entity, int month) {
  Sums file = inFile(entity.files / interchange::kSummaryFile,
                     [month](const dataset::Dataset& r) {
                       // Rows with a revenue code starting with 9999 and an account passing
                       // extraBudgetBalco, grouped by account like kExtraRevenue.
                       return r.value("MES").asInt() == month &&
                              r.value("CODRE").asText().starts_with("9999") &&
                              extraBudgetBalco(r.value("BALCO").asText());
                     },
                     {"BALCO"}, {"VAREC_ACUMULADO"});
  return compare("extra-budget revenue (month " + std::to_string(month) + ")",
                 atCityHall(cityHall, kExtraRevenue, entity, month, 1), file);
}

Differences revenue(db::Connection& cityHall, db::Connection& entityBooks, const Entity& entity,
                    int month) {
  // The entity's own revenue up to the month's end, narrowed to codes the city hall keeps, is the
  // expected side.
  Sums own = keptCodes(cityHall, atEntity(entityBooks, kRevenue, entity, month, 1), entity);
  return compare("revenue (month " + std::to_string(month) + ")",
                 atCityHall(cityHall, kRevenue, entity, month, 1), own);
}

Differences deposits(db::Connection& cityHall, const Entity& entity, int month) {
  // Both queries take the company, the month and the year, in that order.
  const db::Params params{entity.company, month, entity.year};
  // Orders of the month per date and account, for accounts in DESCON under the company; each date
  // and account total must equal the revenue booked on the same date and account.
  Sums orders = booked(cityHall,
                       "SELECT O.DTLAN, O.CONTA, SUM(O.VALOR) FROM ORDCRE O JOIN DESCON C ON "
                       "C.CONTA = O.CONTA WHERE C.EMPRESA = ? AND EXTRACT(MONTH FROM O.DTLAN) = ? "
                       "AND EXTRACT(YEAR FROM O.DTLAN) = ? GROUP BY 1, 2",
                       params, 2);
  Sums revenue = booked(cityHall,
                        "SELECT R.DTLAN, R.CONTA, SUM(R.VAREC) FROM RECEIT R JOIN RECDIS D ON "
                        "D.FICHA = R.FICHA WHERE D.EMPRESA = ? AND EXTRACT(MONTH FROM R.DTLAN) = "
                        "? AND EXTRACT(YEAR FROM R.DTLAN) = ? GROUP BY 1, 2",
                        params, 2);
  return compare("deposits (month " + std::to_string(month) + ")", orders, revenue);
}

Differences carriedOver(db::Connection& cityHall, const Entity& entity, int month) {
  Sums file =
      inFile(entity.files / interchange::kCarriedOverFile,
             [month](const dataset::Dataset& r) { return r.value("MES_LANC").asInt() == month; },
             {"ANO_RESTO", "CODLO", "CFPRO", "CATEC"}, {"VADEM", "VALIQ", "VAPAG"});
  const std::string what = "carried-over (month " + std::to_string(month) + ")";
  Differences out = compare(what, atCityHall(cityHall, kCarriedOver, entity, month, 4), file);
  // Balance problems are added under the same label, though that check is not limited to the
  // month.
  append(out, carriedOverBalances(cityHall, entity, what));
  return out;
}

Differences journal(db::Connection& cityHall, const Entity& entity, int month) {
  std::string columns;
  // The trailing ", " lets INCORPA follow; INCORPA is then read by name and the others by
  // position.
  for (const char* c : kJournalColumns) columns += std::string(c) + ", ";
  std::multiset<std::string> books;
  Differences out;
  for (db::ResultSet rs = cityHall.query(
           "SELECT " + columns + "INCORPA FROM CONDIA_TCE WHERE UG = ? AND DATAE BETWEEN ? AND ?",
           {entity.company, Date{entity.year, month, 1}, lastDay(entity, month)});
       rs.next();) {
    std::string line;
    for (std::size_t i = 0; i < std::size(kJournalColumns); ++i)
      line += journalText(kJournalColumns[i], rs[i]) + "|";
    // Every booked journal row of the month must carry INCORPA 'S'; unmarked rows are reported and
    // still compared.
    if (rs["INCORPA"].asText() != "S") out.push_back("journal row not marked: " + line);
    books.insert(line);
  }
  std::multiset<std::string> file = fileJournal(entity, month);
  std::vector<std::string> missing, extra;
  // On sorted multisets, set_difference counts repeats: a line twice in the file and once in the
  // books is reported missing once.
  std::set_difference(file.begin(), file.end(), books.begin(), books.end(),
                      std::back_inserter(missing));
  std::set_difference(books.begin(), books.end(), file.begin(), file.end(),
                      std::back_inserter(extra));
  const std::string what = "journal (month " + std::to_string(month) + ") ";
  for (const std::string& line : missing) out.push_back(what + "missing: " + line);
  for (const std::string& line : extra) out.push_back(what + "not in the file: " + line);
  return out;
}

Differences amendments(db::Connection& cityHall, const Entity& entity, int month) {
  // A supplement on a companion decree ("D", numbered as its key) belongs to the decree 10000
  // below it.
  std::map<std::int64_t, std::vector<Placed>> rows;
  // Rows are grouped by DESALD_INCORPA, matched later against the line's NLANC; the second join
  // takes the number and type of the decree 10000 below a companion.
  for (db::ResultSet rs = cityHall.query(
           "SELECT A.DESALD_INCORPA, A.VALOR, D.CODLO, D.CFPRO, D.CATEC, COALESCE(O.DECRETONUM, "
           "C.DECRETONUM), COALESCE(O.DECRETOTIPO, C.DECRETOTIPO) FROM DESALD A JOIN DESDIS D ON "
           "D.FICHA = A.FICHA LEFT JOIN CADDECRETO C ON C.DECRETO = A.DECRETO LEFT JOIN "
           "CADDECRETO O ON C.DECRETOTIPO = 'D' AND C.DECRETONUM = C.DECRETO AND O.DECRETO = "
           "C.DECRETO - 10000 WHERE D.EMPRESA = ? AND A.DESALD_INCORPA IS NOT NULL AND A.DTLAN "
           "<= ?",
           {entity.company, lastDay(entity, month)});
       rs.next();)
    rows[rs[0].asInt()].push_back({rs[1].asCurrency(), place({rs[2], rs[3], rs[4], rs[5], rs[6]})});
  // Modality holds when PARAMORC for the first CADCLI company has EXECUCAO 'M'; it decides the
  // categories incorporatedLines expects.
  const bool modality =
      cityHall
          .queryOne(
              "SELECT 1 FROM PARAMORC WHERE EMPRESA = (SELECT FIRST 1 EMPRESA FROM CADCLI) AND "
              "EXECUCAO = 'M'")
          .has_value();
  const std::map<std::int64_t, Placed> lines = incorporatedLines(cityHall, entity, month, modality);
  const std::string what = "amendment (month " + std::to_string(month) + ") line ";
  Differences out;
  // Each expected line needs exactly one row with its amount and place; only the first mismatch in
  // that order is reported for the line.
  for (const auto& [nlanc, expected] : lines) {
    auto it = rows.find(nlanc);
    std::string line = what + std::to_string(nlanc) + " of " + expected.amount.toString() + " (" +
                       expected.place + "): ";
    if (it == rows.end())
      out.push_back(line + "no row");
    else if (it->second.size() != 1)
      out.push_back(line + std::to_string(it->second.size()) + " rows");
    else if (it->second.front().amount != expected.amount)
      out.push_back(line + "booked " + it->second.front().amount.toString());
    else if (it->second.front().place != expected.place)
      out.push_back(line + "booked on " + it->second.front().place);
  }
  // Rows for NLANCs the run does not incorporate up to the month are reported as extra.
  for (const auto& [nlanc, booked] : rows)
    if (!lines.contains(nlanc))
      out.push_back(what + std::to_string(nlanc) + ": a row the run does not incorporate");
  return out;
}

Differences installmentsFollowOrders(db::Connection& cityHall, const Entity& entity) {
  Differences out;
  // Lists installments whose VAPAG is not their VADEM when VIEWVAPAG has a payment for them (0
  // when it has none), or whose DTPAG is not the latest payment date there (null when there is
  // none).
  for (db::ResultSet rs = cityHall.query(
           "SELECT S.PKEMP, S.NUMSUB, S.VAPAG, S.DTPAG FROM DESSUB S JOIN DESPES D ON D.PKEMP = "
           "S.PKEMP JOIN DESDIS F ON F.FICHA = D.FICHA WHERE F.EMPRESA = ? AND (S.VAPAG IS "
           "DISTINCT FROM IIF(EXISTS (SELECT 1 FROM VIEWVAPAG P WHERE P.PKEMP = S.PKEMP AND "
           "P.NUMSUB = S.NUMSUB), S.VADEM, 0) OR S.DTPAG IS DISTINCT FROM (SELECT MAX(P.DTPAG) "
           "FROM VIEWVAPAG P WHERE P.PKEMP = S.PKEMP AND P.NUMSUB = S.NUMSUB)) ORDER BY 1, 2",
           {entity.company});
       rs.next();)
    out.push_back("installment " + rs[0].asText() + "/" + rs[1].asText() + ": VAPAG " +
                  rs[2].asText() + ", DTPAG " + (rs[3].isNull() ? "null" : rs[3].asText()) +
                  ", not what its orders say");
  return out;
}

Differences situationReckoning(db::Connection& cityHall, const Entity& entity, int month) {
  const Date end = lastDay(entity, month);
  // Each row becomes one text line, and the lines are sorted so set_difference can compare the two
  // sources regardless of row order.
  auto lines = [&](const std::string& from, const db::Params& params) {
    std::vector<std::string> rows;
    for (auto rs = cityHall.query("SELECT A.FICHA, A.PKEMP, A.VADEM, A.VALIQ, A.VAPAG FROM " + from,
                                  params);
         rs.next();)
      rows.push_back(rs[0].asText() + " " + rs[1].asText() + " " + rs[2].asText() + " " +
                     rs[3].asText() + " " + rs[4].asText());
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  // The stored procedure's situation, narrowed to allocations under the entity's company.
  const auto procedure =
      lines("CALCULA_SITUACAO(?) A WHERE A.FICHA IN (SELECT FICHA FROM DESDIS WHERE EMPRESA = ?)",
            {end, entity.company});
  // EntitySituation() gives the row source the alias A is appended to, with its parameters from
  // EntitySituationParams.
  const auto own = lines(EntitySituation() + "A", EntitySituationParams(end, entity.company));
  Differences out;
  std::vector<std::string> only;
  std::set_difference(procedure.begin(), procedure.end(), own.begin(), own.end(),
                      std::back_inserter(only));
  for (const std::string& row : only) out.push_back("situation: procedure only " + row);
  only.clear();
  std::set_difference(own.begin(), own.end(), procedure.begin(), procedure.end(),
                      std::back_inserter(only));
  for (const std::string& row : only) out.push_back("situation: module only " + row);
  return out;
}

Differences atMonthEnd(db::Connection& cityHall, db::Connection& entityBooks, const Entity& entity,
                       int month) {
  // The checks run in this order, which is also the order of their differences in the result.
  Differences out = budgetSituation(cityHall, entity, month);
  append(out, extraBudgetPaid(cityHall, entity, month));
  append(out, extraBudgetRevenue(cityHall, entity, month));
  append(out, revenue(cityHall, entityBooks, entity, month));
  append(out, deposits(cityHall, entity, month));
  append(out, carriedOver(cityHall, entity, month));
  append(out, journal(cityHall, entity, month));
  append(out, amendments(cityHall, entity, month));
  append(out, installmentsFollowOrders(cityHall, entity));
  append(out, situationReckoning(cityHall, entity, month));
  return out;
}

Differences monthUndone(db::Connection& cityHall, const Entity& entity, int month) {
  struct Read {
    const char* what;
    const char* sql;
    std::size_t keys;
  };
  // After undoing the month, each of these city hall sums must equal its value at the previous
  // month's end; journal, deposits and amendments are not compared.
  const Read reads[] = {{"budget", kBudgetSituation, 3},
                        {"extra-budget paid", kExtraPaid, 1},
                        {"extra-budget revenue", kExtraRevenue, 1},
                        {"revenue", kRevenue, 1},
                        {"carried-over", kCarriedOver, 4}};
  Differences out;
  for (const Read& r : reads)
    append(out, compare(r.what + (" (month " + std::to_string(month) + " undone)"),
                        atCityHall(cityHall, r.sql, entity, month, r.keys),
                        atCityHall(cityHall, r.sql, entity, month - 1, r.keys)));
  return out;
}

Differences entitySituation(db::Connection& cityHall, db::Connection& entityBooks,
                            const Entity& entity, int month) {
  const std::string when = " (entity, month " + std::to_string(month) + ")";
  // Each query runs on both databases, restricted at the city hall and unrestricted on the
  // entity's books.
  Differences out =
      compare("budget" + when, atCityHall(cityHall, kBudgetSituation, entity, month, 3),
              atEntity(entityBooks, kBudgetSituation, entity, month, 3));
  append(out,
         compare("extra-budget paid" + when, atCityHall(cityHall, kExtraPaid, entity, month, 1),
                 atEntity(entityBooks, kExtraPaid, entity, month, 1)));
  append(out, compare("extra-budget revenue" + when,
                      atCityHall(cityHall, kExtraRevenue, entity, month, 1),
                      atEntity(entityBooks, kExtraRevenue, entity, month, 1)));
  // Revenue reuses the month-end check, which already compares against the entity's books.
  append(out, revenue(cityHall, entityBooks, entity, month));
  append(out, compare("carried-over" + when, atCityHall(cityHall, kCarriedOver, entity, month, 4),
                      atEntity(entityBooks, kCarriedOver, entity, month, 4)));
  return out;
}

}  // namespace incorpora::testing::oracles
