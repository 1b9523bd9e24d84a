#include "generator/carried_over.h"

#include <vector>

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

std::string monthEndSql(const std::string& filter) {
  return "SELECT DESDIS.RPROC, " + yearOfOrigin("DESPES") +
         " ANO_RESTO, DESPES.CODLO_ANT, DESPES.CFPRO_ANT, DESPES.CATEC_ANT, SUM(A.VADEM), "
         "SUM(A.VALIQ), SUM(A.VAPAG) FROM CALCULA_SITUACAO(?) A INNER JOIN DESDIS ON "
         "DESDIS.FICHA=A.FICHA INNER JOIN DESPES ON DESPES.PKEMP=A.PKEMP WHERE DESDIS.BALCO LIKE "
         "'3211%' " +
         filter + " GROUP BY 1,2,3,4,5";
}

constexpr const char* kInsert =
    "INSERT INTO INCORPAE (TIPO,PROCESSADO,ANO_RESTO,MES_LANC,CODLO,CFPRO,CATEC,VADEM,VALIQ,"
    "VAPAG,VADEM_INICIAL) VALUES ('E',?,?,?,?,?,?,?,?,?,?)";

}  // namespace

CarriedOverFill::CarriedOverFill(db::Connection& db, EntityFilter filter, int year)
    : db_(db), filter_(std::move(filter)), year_(year) {}

// A group with a null part matches no other group, as an equality on null never holds.
std::optional<CarriedOverFill::Group> CarriedOverFill::groupOf(const db::Row& row) const {
  for (std::size_t i = 0; i < 5; ++i)
    if (row[i].isNull()) return std::nullopt;
  return Group{row[0].asText(), row[1].asText(), row[2].asText(), row[3].asText(), row[4].asText()};
}

void CarriedOverFill::loadInitialAmounts() {
  initial_.emplace();
  for (auto rs = db_.query(initialSql(), {text::Date{year_, 1, 1}}); rs.next();)
    if (auto group = groupOf(rs.row()); group && !rs[5].isNull())
      (*initial_)[*group] = rs[5].asCurrency();
}

void CarriedOverFill::fill(int month, const text::Date& fim) {
  if (!initial_) loadInitialAmounts();
  db::Params params{fim};
  filter_.bind(params);
  std::vector<db::Params> rows;
  for (auto rs = db_.query(monthEndSql(filter_.sql("DESDIS")), params); rs.next();) {
    db::Value initial;
    if (auto group = groupOf(rs.row()))
      if (auto it = initial_->find(*group); it != initial_->end()) initial = it->second;
    rows.push_back({rs[0], rs[1], month, rs[2], rs[3], rs[4], rs[5], rs[6], rs[7], initial});
  }
  db::Transaction tx(db_);
  for (const db::Params& row : rows) db_.execute(kInsert, row);
  tx.commit();
}

}  // namespace incorpora::generator
