/*
 * Compares one month of the file set against the books and appends rows to a Comparison. It covers
 * the journal's debits and credits per account code and the carried-over commitments' committed,
 * liquidated and paid sums per year, unit, program and category. Last come the entity's orders
 * that are linked to nothing. For each measure the file side is summed in memory and the books
 * side in SQL into one map keyed alike, so a key found on one side only keeps a default Currency
 * on the other. CompareAll runs the file-set comparison first and these after it, into the same
 * out.
 */
#include "verification/books_checks.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "app/tdm.h"
#include "common/entity_situation.h"
#include "interchange/file_set.h"
#include "platform/text/date.h"
#include "verification/frm_chek_inc.h"
#include "verification/pair_rules.h"

namespace incorpora::verification {

namespace {

using text::Currency;
using Sides = std::pair<Currency, Currency>;  // file, books

// A NULL amount counts as Currency(), so it adds nothing to a sum.
Currency Amount(const db::Value& value) { return value.isNull() ? Currency() : value.asCurrency(); }

std::string Text(const db::Value& value) { return value.isNull() ? std::string() : value.asText(); }

// The check's month as a closed range, e.g. a 30-day month runs from day 1 to day 30.
text::Date FirstDay(const BooksCheck& check) { return {check.year, check.month, 1}; }
text::Date LastDay(const BooksCheck& check) {
  return {check.year, check.month, text::Date::daysInMonth(check.year, check.month)};
}

void Emit(Comparison& out, const std::string& pair, const std::string& measure,
          const std::map<std::string, Sides>& sums) {
  // std::map yields its keys in order, so each measure's rows come sorted by key.
  for (const auto& [key, sides] : sums)
    out.rows.push_back({pair, key, measure, sides.first, sides.second});
}

// "D" is a debit; anything else counts as a credit, as the ledger reads it.
bool Debit(const std::string& side) { return side == "D"; }

void AddJournalRow(std::map<std::string, Sides>& debits, std::map<std::string, Sides>& credits,
                   const std::string& balco, const std::string& side, Currency value,
                   bool fromFile) {
  // operator[] creates the key the first time either side touches it.
  Sides& sides = Debit(side) ? debits[balco] : credits[balco];
  (fromFile ? sides.first : sides.second) += value;
}

}  // namespace

void CompareJournal(const BooksCheck& check, Comparison& out) {
  std::map<std::string, Sides> debits, credits;
  dataset::Dataset file;
  check.files.load(file, interchange::journalFile(check.month));
  const text::Date first = FirstDay(check), last = LastDay(check);
  for (file.first(); !file.eof(); file.next()) {
    const db::Value& day = file.value("DATAE");
    // File rows without a date or outside the month are skipped; the books' query bounds DATAE the
    // same way.
    if (day.isNull() || day.asDate() < first || last < day.asDate()) continue;
    AddJournalRow(debits, credits, FieldText(file, "BALCO"), FieldText(file, "D_C"),
                  Amount(file.value("VALOR")), true);
  }
  // The books are filtered by UG equal to the entity and summed per account code and side in SQL.
  for (db::ResultSet rs = check.db.query(
           "SELECT BALCO, D_C, SUM(VALOR) FROM CONDIA_TCE WHERE UG = ? AND DATAE BETWEEN ? AND ? "
           "GROUP BY 1, 2",
           {check.empresa, first, last});
       rs.next();)
    AddJournalRow(debits, credits, Text(rs[0]), Text(rs[1]), Amount(rs[2]), false);
  Emit(out, "DIARIO", "DEBITO", debits);
  Emit(out, "DIARIO", "CREDITO", credits);
}

void CompareCarriedOver(const BooksCheck& check, Comparison& out) {
  std::map<std::string, Sides> committed, liquidated, paid;
  auto add = [&](const std::string& key, Currency vadem, Currency valiq, Currency vapag,
                 bool fromFile) {
    // A pointer to member picks the side once for all three measures.
    Currency Sides::*member = fromFile ? &Sides::first : &Sides::second;
    committed[key].*member += vadem;
    liquidated[key].*member += valiq;
    paid[key].*member += vapag;
  };
  dataset::Dataset file;
  check.files.load(file, interchange::kCarriedOverFile);
  // A group without its year is booked as the previous year's.
  const std::string previousYear = std::to_string(check.year - 1);
  for (file.first(); !file.eof(); file.next()) {
    // Only rows booked in the check's month count.
    if (file.value("MES_LANC").isNull() || file.value("MES_LANC").asInt() != check.month) continue;
    std::string year = FieldText(file, "ANO_RESTO");
    // The key joins year, unit, program and category with spaces; the SQL side uses the year of
    // the commitment's DATAE when ANO_RESTO is empty.
    std::string key = (year.empty() ? previousYear : year) + " " + FieldText(file, "CODLO") + " " +
                      FieldText(file, "CFPRO") + " " + FieldText(file, "CATEC");
    add(key, Amount(file.value("VADEM")), Amount(file.value("VALIQ")), Amount(file.value("VAPAG")),
        true);
  }
  // The situation's parameters come first and the entity last, for D.EMPRESA, following the order
  // of the placeholders in the query.
  db::Params params = EntitySituationParams(LastDay(check), check.empresa);
  params.emplace_back(check.empresa);
  // Only allocations with BALCO starting 3211 count, keyed by P.CODLO_ANT, P.CFPRO_ANT and
  // P.CATEC_ANT so the keys line up with the file's CODLO, CFPRO and CATEC.
  for (db::ResultSet rs = check.db.query(
           "SELECT CASE WHEN COALESCE(P.ANO_RESTO, '') = '' THEN CAST(EXTRACT(YEAR FROM P.DATAE) "
           "AS VARCHAR(4)) ELSE P.ANO_RESTO END, P.CODLO_ANT, P.CFPRO_ANT, P.CATEC_ANT, "
           "SUM(A.VADEM), SUM(A.VALIQ), SUM(A.VAPAG) FROM " +
               EntitySituation("F.BALCO LIKE '3211%'") +
               "A JOIN DESPES P ON P.PKEMP = A.PKEMP JOIN DESDIS D ON D.FICHA = P.FICHA WHERE "
               "D.EMPRESA = ? AND D.BALCO LIKE '3211%' GROUP BY 1, 2, 3, 4",
           params);
       rs.next();)
    add(Text(rs[0]) + " " + Text(rs[1]) + " " + Text(rs[2]) + " " + Text(rs[3]), Amount(rs[4]),
        Amount(rs[5]), Amount(rs[6]), false);
  Emit(out, "RESTOS", "EMPENHADO", committed);
  Emit(out, "RESTOS", "LIQUIDADO", liquidated);
  Emit(out, "RESTOS", "PAGO", paid);
}

namespace {

// An order the undo zeroed (with its movements) is left unlinked by design and holds nothing.
constexpr const char* kUnlinked =
    "O.EMPRESA = ? AND NOT EXISTS (SELECT 1 FROM SUBORD S WHERE S.ORDPG = O.ORDPG) AND NOT "
    "EXISTS (SELECT 1 FROM EMPORD E WHERE E.ORDPG = O.ORDPG)";

void Unlinked(Comparison& out, const std::string& pair, const std::string& key, Currency value) {
  // Only the books side is set; the file side stays at its default.
  out.rows.push_back(
      {.pair = pair, .key = key, .measure = "SEM VINCULO", .books = value, .unlinked = true});
}

}  // namespace

// One walk of the entity's orders finds the unlinked ones with their movements; the orders come
// first, then the movements in their own order.
void FindUnlinkedOrders(const BooksCheck& check, Comparison& out) {
  struct Movement {
    db::Value cheqord, ordpg, valor;
  };
  std::vector<Movement> movements;
  std::optional<std::int64_t> shown;  // the last order named
  // The LEFT JOIN gives one row per nonzero movement of an order, or one row with a NULL movement
  // when it has none; ORDER BY keeps each order's rows together.
  for (db::ResultSet rs = check.db.query(
           std::string("SELECT O.ORDPG, O.VALOR, C.CHEQORD, C.VALOR FROM ORDPAG O LEFT JOIN "
                       "CHEQORD C ON C.ORDPG = O.ORDPG AND C.VALOR <> 0 WHERE ") +
               kUnlinked + " ORDER BY O.ORDPG",
           {check.empresa});
       rs.next();) {
    // An order is named once, and only when its value is nonzero or it has a movement, e.g. a zero
    // order without movements is skipped.
    if (shown != rs[0].asInt() && (!Amount(rs[1]).isZero() || !rs[2].isNull())) {
      Unlinked(out, "ORDEM", "ordem " + Text(rs[0]), Amount(rs[1]));
      shown = rs[0].asInt();
    }
    if (!rs[2].isNull()) movements.push_back({rs[2], rs[0], rs[3]});
  }
  // Movements are sorted by their own number and listed after all orders.
  std::sort(movements.begin(), movements.end(), [](const Movement& a, const Movement& b) {
    return a.cheqord.asInt() < b.cheqord.asInt();
  });
  for (const Movement& m : movements)
    Unlinked(out, "MOVIMENTO", "movimento " + Text(m.cheqord) + " ordem " + Text(m.ordpg),
             Amount(m.valor));
}

void CompareBooks(const BooksCheck& check, Comparison& out) {
  // Journal, carried-over and unlinked rows are appended in this order.
  CompareJournal(check, out);
  CompareCarriedOver(check, out);
  FindUnlinkedOrders(check, out);
}

Comparison CompareAll(TFrmChekInc& form) {
  Comparison out = Compare(form);
  // The form supplies connection, files, month, year and entity; Empresa() is dereferenced, so it
  // must hold a value.
  CompareBooks({form.dm().Conexao.db(), form.Files(), form.Month(), form.Year(), *form.Empresa()},
               out);
  return out;
}

}  // namespace incorpora::verification
