/*
 * Builds the INCORPA staging rows month by month, and the INCORPAE rows through CarriedOverFill.
 * Each row is a vector of values in kIncorpaColumns order, inserted with one generated INSERT in
 * one transaction per batch. Revenue rows come one per revenue code, holding the month's sum and
 * the year-to-date sum. Expenditure rows come one per exported pair of allocation and category:
 * the columns that never change are built once and cached, and the amounts come from YearSums.
 * Directory lookups are loaded on the first fill. The expenditure running sum is carried from one
 * call to the next when months come in order.
 */
#include "generator/month_fill.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "common/text_helpers.h"
#include "platform/db/transaction.h"
#include "platform/text/cp1252.h"

namespace incorpora::generator {
namespace {

using text::Currency;
using text::Date;

// This order is the order of values in every IncorpaRow and of the placeholders in insertIncorpa.
// Adding a name here widens both at once.
constexpr const char* kIncorpaColumns[] = {
    "MES",    "FICHA",           "QUANTAS",         "CODLO",          "CFPRO",    "CATEC",
    "DOTAC",  "VINGRUPO",        "VINCODIGO",       "FONINDUSO",      "FONGRUPO", "FONCODIGO",
    "ESFERA", "BALCO",           "BALCO_TCE",       "NOMECODLO",      "VADEM",    "VAPAG",
    "LIQ",    "VADEM_ACUMULADO", "VAPAG_ACUMULADO", "LIQ_ACUMULADO",  "APAGAR",   "ALTDO",
    "CODRE",  "NOMRE",           "VAREC",           "VAREC_ACUMULADO"};

// 28 columns.
constexpr std::size_t kColumnCount = std::size(kIncorpaColumns);

// A column's place in the rows.
constexpr std::size_t columnOf(std::string_view name) {
  for (std::size_t i = 0; i < kColumnCount; ++i)
    if (std::string_view(kIncorpaColumns[i]) == name) return i;
  throw std::logic_error("INCORPA has no column " + std::string(name));
}

// The same, found while compiling: the month's rows set their columns without searching.
consteval std::size_t column(std::string_view name) { return columnOf(name); }

// For the first two columns the result would hold "MES,FICHA" and "?,?". For all 28 it holds 28
// markers in the same order.
std::string insertIncorpa() {
  std::string columns, marks;
  for (const char* c : kIncorpaColumns) {
    columns += std::string(columns.empty() ? "" : ",") + c;
    marks += marks.empty() ? "?" : ",?";
  }
  return "INSERT INTO INCORPA (" + columns + ") VALUES (" + marks + ")";
}

// The columns of an exported pair of allocation and category, the category in place of
// kCategoryColumn; {f} marks the entity filter.
constexpr const char* kBudgetAllocations =
    "SELECT DESDIS.FICHA,DESDIS.VINGRUPO,DESDIS.VINCODIGO,DESDIS.FONINDUSO,DESDIS.FONGRUPO,"
    "DESDIS.FONCODIGO,DESDIS.TIPO, DESDIS.CATEC,DESDIS.CODLO, DESDIS.CFPRO,DESDIS.BALCO,"
    "DESDIS.BALCO_TCE,DESDIS.EXTRA,DESDIS.ESFERA FROM DESDIS WHERE EXTRA='N' {f}";
// Zero-based place of DESDIS.CATEC in kBudgetAllocations: FICHA 0, VINGRUPO 1, … TIPO 6, CATEC 7.
constexpr std::size_t kCategoryColumn = 7;

// An extra is exported with each category of its commitments, or once with none.
constexpr const char* kExtraPairs =
    "SELECT DESDIS.FICHA,DESDIS.VINGRUPO,"
    "DESDIS.VINCODIGO,DESDIS.FONINDUSO,DESDIS.FONGRUPO,DESDIS.FONCODIGO,DESDIS.TIPO, "
    "DESPES.CATEC,DESDIS.CODLO, DESDIS.CFPRO, DESDIS.BALCO,DESDIS.BALCO_TCE,DESDIS.EXTRA "
    ",DESDIS.ESFERA FROM DESDIS LEFT JOIN DESPES ON DESPES.FICHA=DESDIS.FICHA WHERE EXTRA='S' "
    "{f} GROUP BY DESDIS.FICHA,DESDIS.VINGRUPO,DESDIS.VINCODIGO,DESDIS.FONINDUSO,"
    "DESDIS.FONGRUPO,DESDIS.FONCODIGO,DESDIS.TIPO, DESPES.CATEC,DESDIS.CODLO, DESDIS.CFPRO, "
    "DESDIS.BALCO,DESDIS.BALCO_TCE,DESDIS.EXTRA,DESDIS.ESFERA ORDER BY 1, 8";

// Categories in the order the engine sorts them: trailing blanks aside, by their Windows-1252
// bytes; a null first.
bool categoryBefore(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  // A null sorts before any text, and two nulls compare equal. For example, "B" against "A  "
  // compares "B" with "A", so "A  " comes first. The full bytes only break ties between texts that
  // differ by trailing blanks.
  if (!a || !b) return !a && b;
  auto bytes = [](const std::string& text) {
    std::string cp = text::utf8ToCp1252(text);
    return std::pair{WithoutTrailingBlanks(cp), cp};
  };
  return bytes(*a) < bytes(*b);
}

// When no budget allocation has a commitment, the first budget allocation is exported anyway.
constexpr const char* kFallbackPairs =
    "SELECT FIRST 1 DESDIS.FICHA,DESDIS.VINGRUPO,DESDIS.VINCODIGO,DESDIS.FONINDUSO,"
    "DESDIS.FONGRUPO,DESDIS.FONCODIGO,DESDIS.ESFERA,DESDIS.TIPO, "
    "COALESCE(DESPES.CATEC,DESDIS.CATEC) CATEC,DESDIS.CODLO, DESDIS.CFPRO,DESDIS.BALCO,"
    "DESDIS.BALCO_TCE,DESDIS.EXTRA FROM DESDIS LEFT JOIN DESPES ON DESPES.FICHA=DESDIS.FICHA "
    "WHERE EXTRA='N' {f}GROUP BY 1,2,3,4,5,6,7,8,9,10,11,12,13,14  UNION SELECT DESDIS.FICHA,"
    "DESDIS.VINGRUPO,DESDIS.VINCODIGO,DESDIS.FONINDUSO,DESDIS.FONGRUPO,DESDIS.FONCODIGO,"
    "DESDIS.ESFERA,DESDIS.TIPO, DESPES.CATEC,DESDIS.CODLO, DESDIS.CFPRO,DESDIS.BALCO,"
    "DESDIS.BALCO_TCE,DESDIS.EXTRA FROM DESDIS LEFT JOIN DESPES ON DESPES.FICHA=DESDIS.FICHA "
    "WHERE EXTRA='S' {f}GROUP BY DESDIS.FICHA,DESDIS.VINGRUPO,DESDIS.VINCODIGO,"
    "DESDIS.FONINDUSO,DESDIS.FONGRUPO,DESDIS.FONCODIGO,DESDIS.ESFERA,DESDIS.TIPO, "
    "DESPES.CATEC,DESDIS.CODLO, DESDIS.CFPRO,DESDIS.BALCO,DESDIS.BALCO_TCE,DESDIS.EXTRA ";

}  // namespace

MonthFill::MonthFill(db::Connection& db, EntityFilter filter, int year, int lastMonth)
    : db_(db),
      filter_(filter),
      year_(year),
      lastMonth_(lastMonth),
      carriedOver_(db, std::move(filter), year, lastMonth) {}

MonthFill::MonthFill(db::Connection& db, EntityFilter filter, YearSums read)
    : MonthFill(db, std::move(filter), read.year(), read.lastMonth()) {
  yearSums_.emplace(std::move(read));
}

void MonthFill::fill(int month) {
  // The last day of the month, e.g. day 30 for month 4.
  Date fim{year_, month, Date::daysInMonth(year_, month)};
  loadDirectories();
  carriedOver_.fill(month, fim);
  if (!yearSums_) yearSums_.emplace(db_, filter_, year_, lastMonth_);
  // When the previous call filled month-1, the running sum already covers months 1..month-1 and
  // only this month is added. Otherwise it is rebuilt from the sums before the year plus months
  // 1..month-1. summarised_ starts at -1, not 0, so the first fill(1) takes the rebuild path and
  // picks up expenditureBefore. For example, fill(1) and then fill(2) rebuild once, whereas a
  // first fill(3) rebuilds with months 1 and 2.
  if (summarised_ != month - 1) {
    expenditureToDate_ = yearSums_->expenditureBefore();
    for (int m = 1; m < month; ++m) expenditureToDate_.add(yearSums_->expenditureOf(m));
  }
  expenditureToDate_.add(yearSums_->expenditureOf(month));
  // Revenue to date is taken whole from YearSums each time rather than accumulated here.
  revenueToDate_ = yearSums_->revenueToDate(month);
  summarised_ = month;
  // Revenue rows are inserted before expenditure rows, each batch in its own transaction.
  revenue(month, yearSums_->revenueOf(month));
  expenditure(month, yearSums_->expenditureOf(month));
}

void MonthFill::loadDirectories() {
  if (directoriesLoaded_) return;
  db::Params params;
  // Binds the filter's parameters so they match the placeholders filter_.sql adds to the query.
  filter_.bind(params);
  for (auto rs = db_.query(
           "SELECT RECDIS.CODRE,RECTAB.NOMRE,RECDIS.BALCO,RECDIS.BALCO_TCE FROM RECDIS LEFT "
           "JOIN RECTAB ON RECDIS.CODRE=RECTAB.CODRE WHERE RECDIS.FICHA>0 " +
               filter_.sql("RECDIS"),
           params);
       rs.next();)
    revenueDirectory_.emplace(rs["CODRE"].asText(),
                              RevenueInfo{rs["NOMRE"], rs["BALCO"], rs["BALCO_TCE"]});
  // Unit names and budget amounts are read for all DESDIS and TABUNIDADE rows, without the entity
  // filter, and the first row per key is kept.
  for (auto rs = db_.query("SELECT CODLO,NOME FROM TABUNIDADE"); rs.next();)
    unitNames_.emplace(rs["CODLO"].asText(), rs["NOME"]);
  for (auto rs = db_.query("SELECT FICHA,DOTAC FROM DESDIS"); rs.next();)
    budgetAmounts_.emplace(rs["FICHA"].asInt(), rs["DOTAC"]);
  directoriesLoaded_ = true;
}

void MonthFill::insertAll(const std::vector<IncorpaRow>& rows) {
  const std::string sql = insertIncorpa();
  db::Transaction tx(db_);
  // Commit is reached only after every row was executed.
  for (const IncorpaRow& row : rows) db_.execute(sql, row);
  tx.commit();
}

void MonthFill::revenue(int month, const RevenueSums& ofMonth) {
  std::vector<IncorpaRow> rows;
  auto describe = [&](const db::Value& codre) {
    // A row of kColumnCount empty values. Columns not set below stay empty.
    IncorpaRow& row = rows.emplace_back(kColumnCount);
    row[column("MES")] = month;
    row[column("CODRE")] = codre;
    auto it = revenueDirectory_.find(codre.asText());
    if (it == revenueDirectory_.end()) return;
    row[column("NOMRE")] = it->second.nomre;
    row[column("BALCO")] = it->second.balco;
    row[column("BALCO_TCE")] = it->second.balcoTce;
  };
  // Example: the month has code X with 100, and the year to date has X with 300 and Y with 50. The
  // result is X with VAREC 100 and VAREC_ACUMULADO 300, and Y with VAREC empty and VAREC_ACUMULADO
  // 50.
  for (const auto& [codre, sum] : ofMonth.codes) {
    describe(codre);
    rows.back()[column("VAREC")] = sum;
  }
  for (const auto& [codre, sum] : revenueToDate_.codes) {
    auto found = std::find_if(rows.begin(), rows.end(),
                              [&](const auto& r) { return r[column("CODRE")] == codre; });
    if (found == rows.end()) {
      describe(codre);
      // describe appends with emplace_back, which may reallocate, so the new row is found again
      // from end() rather than through an older iterator.
      found = rows.end() - 1;
    }
    (*found)[column("VAREC_ACUMULADO")] = sum;
  }
  insertAll(rows);
}

std::vector<db::Row> MonthFill::rowsOf(const char* sql) {
  db::Params params;
  // Replaces {f} with the filter's condition on DESDIS and binds its parameters.
  std::string text = filter_.applied(sql, "DESDIS", params);
  std::vector<db::Row> rows;
  for (auto rs = db_.query(text, params); rs.next();) rows.push_back(rs.row());
  return rows;
}

// The budget allocations of the entity with each category of their commitments, taken from the
// year's read rather than from a second walk of the commitments. Categories that differ by
// trailing blanks alone are one, as the database compares them.
std::vector<db::Row> MonthFill::budgetPairs() {
  std::map<std::int64_t, db::Row> allocations;
  // Keyed by FICHA. A repeated FICHA keeps its first row.
  for (db::Row& row : rowsOf(kBudgetAllocations)) allocations.emplace(row[0].asInt(), row);
  // An entity without budget allocations gets no budget pairs, and allocationPairs falls back to
  // kFallbackPairs.
  if (allocations.empty()) return {};
  // Every pair row shares the column list of the first allocation row.
  auto columns =
      std::make_shared<const std::vector<db::Column>>(allocations.begin()->second.columns());
  std::vector<AllocationKey> keys;
  // Only committed pairs whose FICHA is one of the entity's budget allocations are exported.
  for (const AllocationKey& key : yearSums_->committedPairs())
    if (allocations.count(key.first)) keys.push_back(key);
  // Sorted by FICHA, then by category in the engine's order, so the merge with the extras below
  // gets its input in FICHA order.
  std::stable_sort(keys.begin(), keys.end(), [](const AllocationKey& a, const AllocationKey& b) {
    return a.first != b.first ? a.first < b.first : categoryBefore(a.second, b.second);
  });
  std::vector<db::Row> pairs;
  for (const auto& [ficha, category] : keys) {
    const db::Row& allocation = allocations.at(ficha);
    std::vector<db::Value> values = allocation.values();
    // The committed category replaces the allocation's own CATEC at column 7.
    values[kCategoryColumn] = *category;
    pairs.emplace_back(columns, std::move(values));
  }
  return pairs;
}

// In allocation order, as the budget and extra allocations come sorted together.
std::vector<db::Row> MonthFill::allocationPairs() {
  std::vector<db::Row> budget = budgetPairs();
  // The fallback rows stand alone, with no extras merged into them.
  if (budget.empty()) return rowsOf(kFallbackPairs);
  std::vector<db::Row> extras = rowsOf(kExtraPairs);
  std::vector<db::Row> pairs;
  // Both inputs are in FICHA order: the budget pairs from the sort above, the extras from ORDER BY
  // 1, 8. On equal FICHA, std::merge takes the budget row first.
  std::merge(budget.begin(), budget.end(), extras.begin(), extras.end(), std::back_inserter(pairs),
             [](const db::Row& a, const db::Row& b) { return a[0].asInt() < b[0].asInt(); });
  return pairs;
}

db::Value MonthFill::quantas(std::int64_t ficha) {
  // Results are cached per FICHA, empty ones included, so each allocation is counted once per run.
  if (auto it = quantas_.find(ficha); it != quantas_.end()) return it->second;
  db::Value result;
  if (auto c = db_.queryOne("select codlo,cfpro,catec from desdis where ficha=?", {ficha})) {
    db::Params params{(*c)["CODLO"].asText(), (*c)["CFPRO"].asText(), (*c)["CATEC"].asText()};
    filter_.bind(params);
    auto n = db_.queryOne(
        "SELECT COUNT(FICHA) quantas FROM DESDIS WHERE CODLO=? AND CFPRO=? AND CATEC=? " +
            filter_.sql("DESDIS"),
        params);
    // Counts the entity's allocations that share this one's CODLO, CFPRO and CATEC. Only a count
    // above 1 is kept: three such allocations give 3 on each of them, while a unique one, or a
    // FICHA missing from DESDIS, gives an empty value.
    if ((*n)[0].asInt() > 1) result = (*n)[0];
  }
  return quantas_[ficha] = result;
}

// What a pair's row holds whatever the month: the allocation, its category and its unit.
const std::vector<MonthFill::ExportedPair>& MonthFill::exportedPairs() {
  // Built on the first expenditure call. Every later month copies these rows.
  if (exported_) return *exported_;
  exported_.emplace();
  for (const db::Row& pair : allocationPairs()) {
    std::int64_t ficha = pair["FICHA"].asInt();
    ExportedPair& exported = exported_->emplace_back();
    exported.key = {ficha,
                    pair["CATEC"].isNull() ? std::nullopt : std::optional(pair["CATEC"].asText())};
    IncorpaRow& row = exported.row;
    row.resize(kColumnCount);
    for (const char* c : {"CODLO", "CFPRO", "CATEC", "ESFERA", "BALCO", "BALCO_TCE", "FICHA",
                          "VINGRUPO", "VINCODIGO", "FONINDUSO", "FONGRUPO", "FONCODIGO"})
      row[columnOf(c)] = pair[c];
    // Looked up by the trimmed CODLO. No match leaves NOMECODLO empty.
    auto unit = unitNames_.find(Trim(pair["CODLO"].asText()));
    if (unit != unitNames_.end()) row[column("NOMECODLO")] = unit->second;
    row[column("QUANTAS")] = quantas(ficha);
    auto dotac = budgetAmounts_.find(ficha);
    db::Value amount = dotac == budgetAmounts_.end() ? db::Value() : dotac->second;
    row[column("DOTAC")] = amount;
    // ALTDO repeats the budget amount from DOTAC, as a currency value.
    row[column("ALTDO")] = amount.asCurrency();
  }
  return *exported_;
}

void MonthFill::expenditure(int month, const ExpenditureSums& ofMonth) {
  const ExpenditureSums& toDate = expenditureToDate_;
  std::vector<IncorpaRow> rows;
  // Every exported pair gets a row each month, whatever its movement that month.
  for (const auto& [key, fixed] : exportedPairs()) {
    IncorpaRow& row = rows.emplace_back(fixed);
    row[column("MES")] = month;
    Currency committedToDate = ExpenditureSums::at(toDate.committed, key);
    Currency paidToDate = ExpenditureSums::at(toDate.paid, key);
    row[column("VADEM")] = ExpenditureSums::at(ofMonth.committed, key);
    row[column("VAPAG")] = ExpenditureSums::at(ofMonth.paid, key);
    row[column("LIQ")] = ExpenditureSums::at(ofMonth.liquidated, key);
    row[column("VADEM_ACUMULADO")] = committedToDate;
    row[column("VAPAG_ACUMULADO")] = paidToDate;
    row[column("LIQ_ACUMULADO")] = ExpenditureSums::at(toDate.liquidated, key);
    // Committed minus paid to date, e.g. 1000 committed and 400 paid give 600.
    row[column("APAGAR")] = committedToDate - paidToDate;
  }
  insertAll(rows);
}

}  // namespace incorpora::generator
