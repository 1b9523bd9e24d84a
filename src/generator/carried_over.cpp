#include "generator/carried_over.h"

#include <vector>

#include "common/text_helpers.h"
#include "platform/db/transaction.h"

namespace incorpora::generator {
namespace {

// The year of origin: ANO_RESTO, or the year of the commitment's date when that is empty.
std::string yearOfOrigin(const std::string& t) {
  return "CASE WHEN " + t + ".ANO_RESTO='' THEN EXTRACT(YEAR FROM " + t + ".DATAE) ELSE COALESCE(" +
         t + ".ANO_RESTO,EXTRACT(YEAR FROM " + t + ".DATAE)) END";
}

std::string initialSql() {
  return "SELECT Y.RPROC, " + yearOfOrigin("Z") +
         ", Z.CODLO_ANT, Z.CFPRO_ANT, Z.CATEC_ANT, SUM(X.VADEM) FROM CALCULA_SITUACAO(?) X "
         "INNER JOIN DESDIS Y ON Y.FICHA=X.FICHA INNER JOIN DESPES Z ON Z.PKEMP=X.PKEMP WHERE "
         "Y.BALCO LIKE '3211%' GROUP BY 1,2,3,4,5";
}

// The commitments the situation procedure lists (annulments are not), sorted as its grouped
// summary sorts the groups.
std::string commitmentsSql(const std::string& filter) {
  return "SELECT DESDIS.RPROC, " + yearOfOrigin("DESPES") +
         " ANO_RESTO, DESPES.CODLO_ANT, DESPES.CFPRO_ANT, DESPES.CATEC_ANT, DESPES.PKEMP, "
         "DESPES.DATAE, DESPES.VADEM FROM DESPES INNER JOIN DESDIS ON DESDIS.FICHA=DESPES.FICHA "
         "WHERE DESDIS.BALCO LIKE '3211%' AND DESPES.DATAE + 0 <= ? AND (COALESCE(DESPES.TPEM, '') "
         "<> 'AN' OR DESPES.PKEMPA IS NULL) " +
         filter + " ORDER BY 1,2,3,4,5";
}

// A commitment's annulments, liquidations and payments: date and amount. The date's "+ 0" keeps
// the engine on the commitment's key rather than on the date's index.
constexpr const char* kAnnulments =
    "SELECT DATAE, VADEM FROM DESPES WHERE PKEMPA = ? AND TPEM = 'AN' AND DATAE + 0 <= ?";
constexpr const char* kLiquidations =
    "SELECT DATAE, VADEM FROM DESLIQ WHERE PKEMP = ? AND DATAE + 0 <= ?";
constexpr const char* kPayments =
    "SELECT DTPAG, VAPAG FROM VIEWVAPAG WHERE PKEMP = ? AND DTPAG + 0 <= ?";

constexpr const char* kInsert =
    "INSERT INTO INCORPAE (TIPO,PROCESSADO,ANO_RESTO,MES_LANC,CODLO,CFPRO,CATEC,VADEM,VALIQ,"
    "VAPAG,VADEM_INICIAL) VALUES ('E',?,?,?,?,?,?,?,?,?,?)";

// A group's text as the database compares it: trailing blanks aside.
std::string compared(const db::Value& v) { return WithoutTrailingBlanks(v.asText()); }

// The five group columns as one text that tells null from empty.
std::string keyText(const db::Row& row) {
  std::string key;
  for (std::size_t i = 0; i < 5; ++i)
    key += (row[i].isNull() ? "N" : "V" + compared(row[i])) + '\0';
  return key;
}

// What of the movements is dated up to fim, as a sum that is 0 when there is none.
text::Currency upTo(const std::vector<CarriedOverFill::Dated>& movements, const text::Date& fim) {
  text::Currency sum;
  for (const auto& m : movements)
    if (!(fim < m.date)) sum += m.amount;
  return sum;
}
}  // namespace

CarriedOverFill::CarriedOverFill(db::Connection& db, EntityFilter filter, int year, int lastMonth)
    : db_(db),
      filter_(std::move(filter)),
      year_(year),
      lastDay_{year, lastMonth, text::Date::daysInMonth(year, lastMonth)} {}

void CarriedOverFill::loadInitialAmounts() {
  initial_.emplace();
  for (auto rs = db_.query(initialSql(), {text::Date{year_, 1, 1}}); rs.next();)
    if (!rs[5].isNull()) (*initial_)[keyText(rs.row())] = rs[5].asCurrency();
}

void CarriedOverFill::load() {
  loadInitialAmounts();
  db::Params params{lastDay_};
  filter_.bind(params);
  std::map<std::string, std::size_t> known;
  for (auto rs = db_.query(commitmentsSql(filter_.sql("DESDIS")), params); rs.next();) {
    auto [at, added] = known.emplace(keyText(rs.row()), groups_.size());
    if (added) {
      db::Value initial;
      if (auto it = initial_->find(keyText(rs.row())); it != initial_->end()) initial = it->second;
      groups_.push_back({rs.row(), initial});
    }
    Commitment& c = commitments_[rs[5].asInt()];
    c.group = at->second;
    c.date = rs[6].asDate();
    if (!rs[7].isNull()) c.amount = rs[7].asCurrency();
    order_.push_back(rs[5].asInt());
  }
  loadMovements(kAnnulments, &Commitment::annulled);
  loadMovements(kLiquidations, &Commitment::liquidated);
  loadMovements(kPayments, &Commitment::paid);
}

void CarriedOverFill::loadMovements(const std::string& sql, std::vector<Dated> Commitment::*into) {
  for (auto& [pkemp, commitment] : commitments_)
    for (auto rs = db_.query(sql, {pkemp, lastDay_}); rs.next();)
      if (!rs[1].isNull()) (commitment.*into).push_back({rs[0].asDate(), rs[1].asCurrency()});
}

void CarriedOverFill::fill(int month, const text::Date& fim) {
  if (!initial_) load();
  struct Sums {
    bool listed = false;
    std::optional<text::Currency> committed;
    text::Currency liquidated, paid;
  };
  std::vector<Sums> sums(groups_.size());
  for (std::int64_t pkemp : order_) {
    const Commitment& c = commitments_.at(pkemp);
    if (fim < c.date) continue;
    Sums& s = sums[c.group];
    s.listed = true;
    if (c.amount)
      s.committed = s.committed.value_or(text::Currency{}) + *c.amount + upTo(c.annulled, fim);
    s.liquidated += upTo(c.liquidated, fim);
    s.paid += upTo(c.paid, fim);
  }
  db::Transaction tx(db_);
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    if (!sums[g].listed) continue;
    const db::Row& key = groups_[g].key;
    db::Value committed = sums[g].committed ? db::Value(*sums[g].committed) : db::Value();
    db_.execute(kInsert, {key[0], key[1], month, key[2], key[3], key[4], committed,
                          sums[g].liquidated, sums[g].paid, groups_[g].initial});
  }
  tx.commit();
}

}  // namespace incorpora::generator
