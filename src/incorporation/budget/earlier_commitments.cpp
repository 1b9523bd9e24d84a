/*
 * Reads, once and dated the day before the month's end, each of the entity's commitments with its
 * amounts summed per PKEMP, FICHA and class. It keeps three maps: the open commitments by PKEMP,
 * their PKEMPs by compared class key (highest first), and the paid totals by FICHA. annul chooses
 * the open commitments for a budget row. When the row's class is the entity's only one, it takes
 * them straight from the class map; otherwise it runs a search cascade limited to that class's
 * open commitments. Each chosen commitment is passed to GERAANULACAO with the amounts read here.
 * The constructor must run before annul and paidBefore, which only read the maps.
 */
#include "incorporation/budget/earlier_commitments.h"

#include <algorithm>

#include "common/entity_situation.h"

#include "app/tdm.h"
#include "common/dates.h"
#include "common/rounding.h"
#include "common/text_helpers.h"
#include "incorporation/budget/allocation_search.h"
#include "incorporation/budget/annulment.h"

namespace incorpora::incorporation {

namespace {

// Rounds to two decimals; the overload rounds a database value the same way.
text::Currency cents(text::Currency v) { return RoundToDecimals(2, v); }
text::Currency cents(const db::Value& v) { return cents(v.asCurrency()); }

// The searches of a row that shares its class with other rows of the entity.
std::vector<SearchStep> steps() {
  using enum Group;
  // The searches are tried in order, from link, source and budget down to budget alone.
  return {{{}, false, {Link, Source, Budget}},
          {{}, false, {Source, Sphere, Budget}},
          {{}, false, {SourceGroup, Sphere, Budget}},
          {{}, false, {SourceGroup, Budget}},
          {{}, false, {Sphere, Budget}},
          {{}, false, {Budget}, false}};
}

}  // namespace

EarlierCommitments::EarlierCommitments(BookingContext& ctx, const RunContext& run) {
  // The day number minus one gives the day before; for example, month end 31/01/YYYY gives
  // 30/01/YYYY. The date text is dereferenced without a check.
  text::Date dayBefore = text::Date::fromDayNumber(ParseDate(run.MonthEndText)->dayNumber() - 1);
  db::Connection& conn = ctx.dm.Conexao.db();
  const std::int64_t empresa = run.entity.number();
  for (db::ResultSet rs = conn.query(
           "SELECT A.PKEMP, A.FICHA, SUM(A.VADEM), SUM(A.VALIQ), SUM(A.VAPAG), A.CODLO, A.CFPRO, "
           "A.CATEC FROM " +
               EntitySituation() + "A GROUP BY A.PKEMP, A.FICHA, A.CODLO, A.CFPRO, A.CATEC",
           EntitySituationParams(dayBefore, empresa));
       rs.next();) {
    const Open o{rs[1].asInt(), cents(rs[2]), cents(rs[3]), cents(rs[4])};
    // Every row adds to the FICHA's paid total, including rows skipped below. The sum is rounded
    // only in paidBefore.
    paid_[o.FICHA] += rs[4].asCurrency();
    // A commitment whose three rounded sums are all zero or negative is not open.
    if (o.VADEM <= text::Currency{} && o.VALIQ <= text::Currency{} && o.VAPAG <= text::Currency{})
      continue;
    const std::int64_t pkemp = rs[0].asInt();
    open_[pkemp] = o;
    // A class with a null part matches no row.
    if (!rs[5].isNull() && !rs[6].isNull() && !rs[7].isNull())
      openByClass_[ComparedKey({rs[5].asText(), rs[6].asText(), rs[7].asText()})].push_back(pkemp);
  }
  // Sorting through reverse iterators leaves each list in descending order, so the highest PKEMP
  // comes first.
  for (auto& [key, pkemps] : openByClass_) std::sort(pkemps.rbegin(), pkemps.rend());
}

std::vector<std::int64_t> EarlierCommitments::openOfClass(const EntityAllocation& a) const {
  auto it = openByClass_.find(ComparedKey({a.CODLO, a.CFPRO, a.CATEC}));
  return it == openByClass_.end() ? std::vector<std::int64_t>{} : it->second;
}

text::Currency EarlierCommitments::paidBefore(std::int64_t FICHA) const {
  auto it = paid_.find(FICHA);
  if (it == paid_.end()) return {};
  // A negative or zero total is reported as 0.
  const text::Currency paid = cents(it->second);
  return paid > text::Currency{} ? paid : text::Currency{};
}

void EarlierCommitments::annul(BookingContext& ctx, const RunContext& run,
                               const dataset::Dataset& row) const {
  const EntityAllocation a = entityAllocation(row);
  std::vector<std::int64_t> pkemps;
  // When the class is the entity's only one, its open commitments are taken directly, and the
  // count is passed on for the several-matches warning.
  if (a.QUANTAS <= 1) {
    pkemps = openOfClass(a);
    warnSeveralMatches(ctx.ui, SearchStep{}, a, pkemps.size(), "anulação de empenho", run.entity);
  } else {
    pkemps = openAmongSeveral(ctx, run, a);
  }
  // open_.at holds because both paths return only PKEMPs kept in open_. An empty CODIF is passed
  // as 0.
  for (std::int64_t pkemp : pkemps) {
    const Open& o = open_.at(pkemp);
    GERAANULACAO(ctx, std::to_string(o.FICHA), run.settings.CONTA, pkemp, o.VADEM, o.VALIQ, o.VAPAG,
                 run.MonthEndText, run.settings.CODIF.empty() ? 0 : std::stoll(run.settings.CODIF),
                 run.settings.CONTAD.value_or(0));
  }
}

std::vector<std::int64_t> EarlierCommitments::openAmongSeveral(BookingContext& ctx,
                                                               const RunContext& run,
                                                               const EntityAllocation& a) const {
  // Only the class's open commitments can be found: the search names them, and reaches them by
  // their keys instead of walking every commitment of the class's allocations.
  const std::vector<std::int64_t> candidates = openOfClass(a);
  // With no open candidate there is nothing to annul, so no query runs.
  if (candidates.empty()) return {};
  // "+ 0": the class index finds the allocations, and their commitments are reached by FICHA.
  std::string select =
      "SELECT DESPES.PKEMP FROM DESPES JOIN DESDIS ON DESPES.FICHA = DESDIS.FICHA + 0 WHERE "
      "DESDIS.EMPRESA + 0 = ? AND DESDIS.CODLO = ? AND DESDIS.CFPRO = ? AND DESPES.CATEC = ?";
  db::Params params{run.entity.number(), a.CODLO, a.CFPRO, a.CATEC};
  // The engine takes at most 1500 values in a list.
  if (candidates.size() <= 1500) {
    select += " AND DESPES.PKEMP IN (?";
    for (std::size_t i = 1; i < candidates.size(); ++i) select += ", ?";
    select += ")";
    params.insert(params.end(), candidates.begin(), candidates.end());
  }
  Cascade cascade{select,
                  params,
                  " ORDER BY DESPES.PKEMP DESC",
                  steps(),
                  "anulação de empenho",
                  "DESPES.",
                  "DESDIS.",
                  [this](const std::vector<db::Value>& r) { return open_.contains(r[0].asInt()); }};
  std::vector<std::int64_t> pkemps;
  for (const auto& r : runCascade(ctx.dm.Conexao.db(), &ctx.ui, cascade, a, run.entity))
    pkemps.push_back(r[0].asInt());
  return pkemps;
}

}  // namespace incorpora::incorporation
