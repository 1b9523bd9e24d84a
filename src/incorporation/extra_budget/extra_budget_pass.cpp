#include "incorporation/extra_budget/extra_budget_pass.h"

#include <map>
#include <optional>
#include <string>

#include "app/tdm.h"
#include "common/rounding.h"
#include "common/text_helpers.h"
#include "incorporation/budget/allocation_search.h"
#include "incorporation/budget/commitment_booking.h"
#include "incorporation/budget/earlier_commitments.h"
#include "incorporation/extra_budget/extra_allocation.h"
#include "incorporation/revenue/revenue_booking.h"
#include "interchange/file_set.h"
#include "interchange/file_set_reader.h"

namespace incorpora::incorporation {

namespace {

// What the month's rows of one ledger account pay or receive, and the last of them, which books
// it: the account's allocation keeps one commitment and one revenue entry a month, so each row
// booked on its own would rewrite the one before (two categories of an allocation, two revenue
// codes of an account).
struct AccountSum {
  text::Currency amount;
  int lastRow = 0;
};

// By the account as the books compare it: trailing blanks aside.
struct AccountSums {
  std::map<std::string, AccountSum> paid, received;

  explicit AccountSums(dataset::Dataset& rows) {
    for (rows.first(); !rows.eof(); rows.next()) {
      const std::string account = WithoutTrailingBlanks(rows.value("BALCO").asText());
      if (!rows.value("CODLO").asText().empty() &&
          !rows.value("VADEM_ACUMULADO").asCurrency().isZero())
        add(paid[account], rows, "VAPAG_ACUMULADO");
      if (!rows.value("CODRE").asText().empty()) add(received[account], rows, "VAREC");
    }
  }

  // The account's sum when the row is the one that books it: only a row summed can be.
  static const AccountSum* bookedBy(const std::map<std::string, AccountSum>& sums,
                                    const dataset::Dataset& row) {
    auto it = sums.find(WithoutTrailingBlanks(row.value("BALCO").asText()));
    return it != sums.end() && it->second.lastRow == row.recNo() ? &it->second : nullptr;
  }

 private:
  static void add(AccountSum& sum, const dataset::Dataset& row, const char* field) {
    sum.amount += row.value(field).asCurrency();
    sum.lastRow = row.recNo();
  }
};

class ExtraBudgetRow {
 public:
  ExtraBudgetRow(BookingContext& ctx, const RunContext& run, const EarlierCommitments* situation,
                 const dataset::Dataset& row, const AccountSums& sums)
      : ctx_(ctx),
        run_(run),
        situation_(situation),
        row_(row),
        paid_(AccountSums::bookedBy(sums.paid, row)),
        received_(AccountSums::bookedBy(sums.received, row)),
        conn_(ctx.dm.Conexao.db()),
        empresa_(run.entity.number()),
        BALCO_(text("BALCO")),
        BALCO_TCE_(text("BALCO_TCE")) {}

  void book() {
    if (paid_) payments();
    if (received_) revenue();
  }

 private:
  std::string text(const char* field) const { return row_.value(field).asText(); }

  void payments() {
    auto ficha = allocation();
    if (ficha) {
      alignAuditAccount("DESDIS", *ficha);
      rename();
    } else if (!create(text("NOMECODLO")) || !(ficha = allocation())) {
      return;
    }
    const text::Currency before = situation_ ? situation_->paidBefore(*ficha) : text::Currency{};
    GERAEMPENHOBAIXA(ctx_, "EX", std::to_string(*ficha), run_.settings.CONTA, {}, {},
                     RoundToDecimals(2, paid_->amount - before), run_.MonthEndText,
                     number(run_.settings.CODIF), run_.settings.CONTAD.value_or(0), text("CATEC"));
  }

  // A month whose revenue became 0 clears what an earlier run booked on an existing
  // allocation; nothing is created or aligned for it.
  void revenue() {
    const text::Currency varec = RoundToDecimals(2, received_->amount);
    auto ficha = revenueAllocation();
    if (!ficha && (varec.isZero() || !create(text("NOMRE")) || !(ficha = revenueAllocation())))
      return;
    if (!varec.isZero()) alignAuditAccount("RECDIS", *ficha);
    GERARECEITA(ctx_, std::to_string(*ficha), run_.settings.CONTA, varec, run_.MonthEndText,
                run_.settings.CONTAD.value_or(0));
  }

  // The entity's allocation of the ledger account; the several-matches box when it has more.
  std::optional<std::int64_t> allocation() {
    Cascade cascade{"SELECT FICHA FROM DESDIS WHERE EMPRESA = ? AND BALCO = ?",
                    {empresa_, BALCO_},
                    " ORDER BY FICHA",
                    {{{}, false, {}}},
                    "empenho",
                    {},
                    {},
                    {}};
    auto rows = runCascade(conn_, &ctx_.ui, cascade, entityAllocation(row_), run_.entity);
    if (rows.empty()) return std::nullopt;
    return rows.front().front().asInt();
  }

  std::optional<std::int64_t> revenueAllocation() {
    auto row = conn_.queryOne(
        "SELECT FIRST 1 FICHA FROM RECDIS WHERE EMPRESA = ? AND BALCO = ? ORDER BY FICHA",
        {empresa_, BALCO_});
    if (!row) return std::nullopt;
    return (*row)[0].asInt();
  }

  bool create(const std::string& name) {
    return CRIA_FICHA_EXTRA(ctx_, {run_.entity, BALCO_, BALCO_TCE_, name, {}});
  }

  // The file's text, empty included; an empty and a missing account are the same account.
  void alignAuditAccount(const std::string& table, std::int64_t ficha) {
    conn_.execute(
        "UPDATE " + table + " SET BALCO_TCE = ? WHERE FICHA = ? AND COALESCE(BALCO_TCE, '') <> ?",
        {BALCO_TCE_, ficha, BALCO_TCE_});
  }

  // The first register, the entity's account and the first unit of the account's allocations
  // take the file's name; only the entity's rows of the account are looked at.
  void rename() {
    const std::string name = text("NOMECODLO");
    const db::Params key{name, empresa_, BALCO_, name};
    conn_.execute(
        "UPDATE EXTRA SET DESCRICAO = ? WHERE EXTRA = (SELECT FIRST 1 EXTRA FROM EXTRA WHERE "
        "EMPRESA = ? AND BALCO = ? ORDER BY EXTRA) AND DESCRICAO IS DISTINCT FROM ?",
        key);
    conn_.execute(
        "UPDATE CONPLA_VELU SET TITCO = ? WHERE EMPRESA = ? AND BALCO = ? AND TITCO IS DISTINCT "
        "FROM ?",
        key);
    conn_.execute(
        "UPDATE TABUNIDADE SET NOME = ? WHERE CODLO = (SELECT FIRST 1 CODLO FROM TABUNIDADE "
        "WHERE CODLO IN (SELECT CODLO FROM DESDIS WHERE EMPRESA = ? AND BALCO = ?) ORDER BY "
        "CODLO) AND NOME IS DISTINCT FROM ?",
        key);
  }

  static std::int64_t number(const std::string& text) {
    return text.empty() ? 0 : std::stoll(text);
  }

  BookingContext& ctx_;
  const RunContext& run_;
  const EarlierCommitments* situation_;
  const dataset::Dataset& row_;
  const AccountSum* paid_;
  const AccountSum* received_;
  db::Connection& conn_;
  const std::int64_t empresa_;
  const std::string BALCO_, BALCO_TCE_;
};

}  // namespace

void incorporateExtraBudgetRows(BookingContext& ctx, const RunContext& run,
                                const EarlierCommitments* situation, ProgressBar& BAR2) {
  dataset::Dataset rows;
  run.files->load(rows, interchange::kSummaryFile,
                  "(CODLO = '99*' OR CODRE = '9999*') AND (MES=" + std::to_string(run.month) +
                      ") AND (BALCO<>'32110*') and (BALCO<>'3237*')");
  const AccountSums sums(rows);
  BAR2.Max = rows.recordCount();
  for (rows.first(); !rows.eof(); rows.next()) {
    run.checkCancel();
    ExtraBudgetRow(ctx, run, situation, rows, sums).book();
    BAR2.Position = rows.recNo();
  }
}

}  // namespace incorpora::incorporation
