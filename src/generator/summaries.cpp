#include "generator/summaries.h"

#include "common/text_helpers.h"

namespace incorpora::generator {
namespace {

std::optional<std::string> category(const db::Value& v) {
  if (v.isNull()) return std::nullopt;
  return v.asText();
}

// The database compares categories with trailing blanks aside: "A" and "A " are one category,
// and their movements are summed under it.
AllocationKey comparedKey(std::int64_t ficha, const std::optional<std::string>& category) {
  if (!category) return {ficha, std::nullopt};
  return {ficha, WithoutTrailingBlanks(*category)};
}

// The month of a date within the year; 0 for a date before it.
std::string monthOf(const std::string& date) {
  return "CASE WHEN " + date + " < ? THEN 0 ELSE EXTRACT(MONTH FROM " + date + ") END";
}

// "FICHA, CATEC, month, amount" statements of every allocation of the database; the window
// parameters are the year's first day and the last month's last day. The rows are summed here as
// they come: grouped by the engine, the year's movements would be sorted in memory first.
// Every commitment is read, whatever its date (kLater past the window): its allocation and
// category are exported even when it counts in no month.
constexpr int kLater = -1;

std::string committedSql() {
  return "SELECT DESPES.FICHA,DESPES.CATEC,CASE WHEN DESPES.DATAE < ? THEN 0 WHEN DESPES.DATAE "
         "<= ? THEN EXTRACT(MONTH FROM DESPES.DATAE) ELSE " +
         std::to_string(kLater) +
         " END,DESPES.VADEM FROM DESPES INNER JOIN DESDIS ON DESDIS.FICHA=DESPES.FICHA";
}

// The extras' liquidations are left out, by the balance checks' rule (an allocation whose EXTRA
// is not 'S'); the month summary looks up only allocations whose EXTRA is 'N' or 'S'.
std::string liquidatedSql() {
  return "SELECT DESPES.FICHA,DESPES.CATEC," + monthOf("VIEWLIQ.DATAE") +
         ",VIEWLIQ.VADEM FROM VIEWLIQ INNER JOIN DESPES ON DESPES.PKEMP=VIEWLIQ.PKEMP INNER "
         "JOIN DESDIS ON DESDIS.FICHA=DESPES.FICHA WHERE VIEWLIQ.DATAE <=? AND "
         "COALESCE(DESDIS.EXTRA,'N')<>'S'";
}

std::string paidSql() {
  return "SELECT DESPES.FICHA,DESPES.CATEC," + monthOf("VIEWVAPAG.DTPAG") +
         ",VIEWVAPAG.VAPAG FROM VIEWVAPAG INNER JOIN DESPES ON DESPES.PKEMP=VIEWVAPAG.PKEMP "
         "INNER JOIN DESDIS ON DESDIS.FICHA=DESPES.FICHA WHERE VIEWVAPAG.DTPAG <=?";
}

std::string revenueSql(const EntityFilter& filter) {
  return "SELECT RECDIS.CODRE," + monthOf("RECEIT.DTLAN") +
         ",SUM(CAST(RECEIT.VAREC AS NUMERIC(18,2))) AS VAREC FROM RECEIT LEFT JOIN RECDIS ON "
         "RECDIS.FICHA=RECEIT.FICHA WHERE RECDIS.FICHA >0 AND RECEIT.DTLAN <=? " +
         filter.sql("RECDIS") + " GROUP BY 1,2";
}

}  // namespace

text::Currency ExpenditureSums::at(const AllocationSums& sums, const AllocationKey& key) {
  auto it = sums.find(comparedKey(key.first, key.second));
  return it == sums.end() ? text::Currency{} : it->second;
}

void ExpenditureSums::add(const ExpenditureSums& later) {
  for (auto [into, from] :
       {std::pair{&committed, &later.committed}, std::pair{&liquidated, &later.liquidated},
        std::pair{&paid, &later.paid}})
    for (const auto& [key, value] : *from) (*into)[key] += value;
}

YearSums::YearSums(db::Connection& db, const EntityFilter& filter, int year, int lastMonth)
    : year_(year), expenditure_(lastMonth + 1), revenue_(lastMonth + 1) {
  db::Params window{text::Date{year, 1, 1},
                    text::Date{year, lastMonth, text::Date::daysInMonth(year, lastMonth)}};
  readExpenditure(db, window);
  readRevenue(db, filter, window);
}

void YearSums::readExpenditure(db::Connection& db, const db::Params& window) {
  for (auto rs = db.query(committedSql(), window); rs.next();) {
    std::optional<std::string> text = category(rs[1]);
    AllocationKey key = comparedKey(rs[0].asInt(), text);
    // A category is exported as the first of its variants read, as the engine groups them.
    if (text) shown_.try_emplace(key, *text);
    if (rs[2].asInt() == kLater)
      laterPairs_.insert(std::move(key));
    else
      expenditure_.at(rs[2].asInt()).committed[std::move(key)] += rs[3].asCurrency();
  }
  for (auto [sql, sums] : {std::pair{liquidatedSql(), &ExpenditureSums::liquidated},
                           std::pair{paidSql(), &ExpenditureSums::paid}}) {
    for (auto rs = db.query(sql, window); rs.next();)
      (expenditure_.at(rs[2].asInt()).*sums)[comparedKey(rs[0].asInt(), category(rs[1]))] +=
          rs[3].asCurrency();
  }
}

std::set<AllocationKey> YearSums::committedPairs() const {
  std::set<AllocationKey> pairs;
  auto add = [&](const AllocationKey& key) {
    if (key.second) pairs.insert({key.first, shown_.at(key)});
  };
  for (const ExpenditureSums& sums : expenditure_)
    for (const auto& [key, amount] : sums.committed) add(key);
  for (const AllocationKey& key : laterPairs_) add(key);
  return pairs;
}

void YearSums::readRevenue(db::Connection& db, const EntityFilter& filter,
                           const db::Params& window) {
  db::Params params = window;
  filter.bind(params);
  for (auto rs = db.query(revenueSql(filter), params); rs.next();) {
    if (revenueCodes_.empty() || !(revenueCodes_.back() == rs[0])) revenueCodes_.push_back(rs[0]);
    revenue_.at(rs[1].asInt())[revenueCodes_.size() - 1] += rs[2].asCurrency();
  }
}

RevenueSums YearSums::revenueOf(int month) const {
  RevenueSums sums;
  for (const auto& [code, value] : revenue_.at(month))
    sums.codes.emplace_back(revenueCodes_[code], value);
  return sums;
}

RevenueSums YearSums::revenueToDate(int month) const {
  std::map<std::size_t, text::Currency> toDate;
  for (int m = 0; m <= month; ++m)
    for (const auto& [code, value] : revenue_.at(m)) toDate[code] += value;
  RevenueSums sums;
  for (const auto& [code, value] : toDate) sums.codes.emplace_back(revenueCodes_[code], value);
  return sums;
}

}  // namespace incorpora::generator
