#include "incorporation/budget/annulment.h"

#include <optional>
#include <stdexcept>

#include "app/application.h"
#include "app/tdm.h"
#include "app/write_error.h"
#include "common/dates.h"
#include "incorporation/budget/annulment_rows.h"
#include "incorporation/budget/booking_messages.h"
#include "incorporation/writing/booking_context.h"
#include "incorporation/writing/booking_writers.h"
#include "incorporation/writing/lock_guard.h"
#include "incorporation/writing/payment_order.h"
#include "platform/ui/message.h"

namespace incorpora::incorporation {

namespace {

using text::Currency;
using text::Date;

// Everything the annulment reads, in one statement: the annulled commitment, the allocation's
// company, what an earlier run of the month left, and the orders of earlier payment annulments
// with the latest one's movements.
const char* const kFacts =
    "SELECT D.VINGRUPO, D.VINCODIGO, D.CATEGORIA, D.GRUPO, D.MODALIDADE, D.ELEMENTO, D.DESDOBRO, "
    "D.TIPO, D.ANO_RESTO, D.PKEMP, D.CATEC, D.NEMPG, "
    "(SELECT FIRST 1 A.EMPRESA FROM DESDIS A WHERE A.FICHA = ?) EMPRESA, "
    // DATAE+0 on both: a month's end dates thousands of rows, which the date index would
    // join to the one or two PKEMPA finds.
    "(SELECT FIRST 1 N.PKEMP FROM DESPES N WHERE N.DATAE + 0 = ? AND N.PKEMPA = ? AND N.TPEM = "
    "'AN') "
    "ANNULMENT, "
    "IIF(EXISTS(SELECT 1 FROM DESPES N WHERE N.DATAE + 0 > ? AND N.PKEMPA = ? AND N.TPEM = 'AN'), "
    "1, 0) LATER, "
    "IIF(EXISTS(SELECT 1 FROM DESSUB S WHERE S.NUMSUB = 1 AND S.PKEMP = ? AND S.VADEM IS "
    "DISTINCT FROM 0), 1, 0) FIRST_INSTALLMENT, "
    "IIF(EXISTS(SELECT 1 FROM DESSUB S WHERE S.NUMSUB = 2 AND S.PKEMP = ?), 1, 0) INSTALLMENT, "
    "IIF(EXISTS(SELECT 1 FROM VIEWLIQ L WHERE L.NUMSUB = 2 AND L.PKEMP = ?), 1, 0) LIQUIDATION, "
    "O.ORDERS, O.ORDPG, "
    "(SELECT COUNT(*) FROM CHEQORD C WHERE C.ORDPG = O.ORDPG) MOVEMENTS, "
    "(SELECT MIN(C.CHEQORD) FROM CHEQORD C WHERE C.ORDPG = O.ORDPG) MOVEMENT "
    "FROM (SELECT COUNT(*) ORDERS, MAX(ORDPG) ORDPG FROM SUBORD WHERE PKEMP = ? AND NUMSUB = 2) O "
    "LEFT JOIN DESPES D ON D.PKEMP = ?";

Date parseDate(const std::string& data) {
  std::optional<Date> date = ParseDate(data);
  if (!date) throw std::invalid_argument("'" + data + "' is not a valid date");
  return *date;
}

std::int64_t orZero(const db::Value& v) { return v.isNull() ? 0 : v.asInt(); }

// Reads what the annulment needs, builds its rows as a value and saves them with one writer per
// table. Each write is one statement, refused whole: a refused step leaves nothing behind
// without a savepoint of its own.
class Annulment {
 public:
  // `ficha` as the caller wrote it, for the boxes.
  Annulment(BookingContext& ctx, AnnulmentRequest request, std::string ficha, std::string conta,
            std::int64_t contad)
      : ctx_(ctx),
        writers_(ctx.dm.Conexao.db()),
        unpaidInstallments_(ctx.dm.Conexao.db(), "DESSUB", {"PKEMP", "NUMSUB", "VAPAG"}),
        request_(request),
        fichaText_(std::move(ficha)),
        conta_(std::move(conta)),
        contad_(contad) {}

  void run() {
    AnnulmentFound found = read();
    reopenOrders();
    AnnulmentRows rows = annulmentRows(request_, found);
    if (rows.installment) savePayment(*rows.installment);
    if (rows.zeroUnpaidInstallment) zeroUnpaidInstallment();
    if (rows.liquidation) saveLiquidation(*rows.liquidation);
    saveCommitment(rows.commitment, found.commitment);
    if (later_)
      ctx_.dm.qrAtualiza.ExecSQL(
          "UPDATE DESPES SET VADEM=0 WHERE DATAE+0>? AND PKEMPA=? AND TPEM='AN'",
          {request_.date, pkemp()});
  }

 private:
  std::int64_t pkemp() const { return request_.annulled; }

  AnnulmentFound read() {
    const db::Value k = pkemp();
    auto row = ctx_.dm.qrAtualiza.OpenOne(
        kFacts, {request_.ficha, request_.date, k, request_.date, k, k, k, k, k, k});
    AnnulmentFound found;
    if (!row) return found;
    const db::Row& r = *row;
    if (!r["PKEMP"].isNull()) {
      found.classification.emplace();
      for (const std::string& column : annulledClassification())
        found.classification->emplace_back(column, r[column]);
      catec_ = r["CATEC"].isNull() ? std::string() : r["CATEC"].asText();
      nempg_ = orZero(r["NEMPG"]);
    }
    empresa_ = orZero(r["EMPRESA"]);
    if (!r["ANNULMENT"].isNull()) found.commitment = r["ANNULMENT"].asInt();
    later_ = r["LATER"].asInt() == 1;
    found.firstInstallment = r["FIRST_INSTALLMENT"].asInt() == 1;
    found.installment = r["INSTALLMENT"].asInt() == 1;
    found.liquidation = r["LIQUIDATION"].asInt() == 1;
    orders_ = r["ORDERS"].asInt();
    if (!r["ORDPG"].isNull()) order_ = r["ORDPG"].asInt();
    // Several movements are read again, in their order, as they are rewritten.
    if (r["MOVEMENTS"].asInt() == 0) movements_.emplace();
    if (r["MOVEMENTS"].asInt() == 1) movements_ = Movements{r["MOVEMENT"].asInt()};
    return found;
  }

  // Reopens the orders of earlier payment annulments; the latest is the one to rewrite.
  void reopenOrders() {
    if (orders_ == 1) return reopenOrder(ctx_, *order_);
    if (orders_ == 0) return;
    for (db::ResultSet rs =
             ctx_.dm.qraux.Open("SELECT ORDPG FROM SUBORD WHERE PKEMP=? AND NUMSUB=2", {pkemp()});
         rs.next();)
      reopenOrder(ctx_, rs[0].asInt());
  }

  // Rewrites the row when there is one, else inserts it.
  WriteResult save(TableWriter& writer, const std::vector<db::Value>& key, const KeyedRow& row) {
    if (row.there) {
      WriteResult rewritten = writer.update(key, row.columns);
      if (!rewritten.ok() || rewritten.rows > 0) return rewritten;
    }
    Columns columns = row.added;
    columns.insert(columns.end(), row.columns.begin(), row.columns.end());
    return writer.insert(columns);
  }

  // The order is written in its final state, paid; an order of an earlier run keeps its link.
  void savePayment(const KeyedRow& installment) {
    WriteResult written = save(writers_.installments, {pkemp(), 2}, installment);
    if (!written.ok())
      ctx_.ui.showMessage(
          paymentAnnulmentRefused(fichaText_, catec_, request_.paid, written.message()));
    Currency amount = -request_.paid;
    std::optional<std::int64_t> order =
        writeOrder(ctx_, order_, {request_.codif, empresa_, request_.date, amount}, true);
    if (!order) {
      // Without its order the payment annulment stops here; the other annulments go on.
      showOrderRefused(order_);
      return;
    }
    bool created = order != order_;
    if (created && !linkOrder(ctx_, *order, pkemp(), 2, true)) showOrderRefused(order);
    std::optional<Movements> known = movements_;
    if (created) known.emplace();
    if (!writeMovements(ctx_, *order, conta_, contad_, request_.date, amount, known))
      showOrderRefused(order);
  }

  void zeroUnpaidInstallment() {
    WriteResult written =
        unpaidInstallments_.update({pkemp(), 1, Currency()}, {{"VADEM", Currency()}});
    if (!written.ok())
      ctx_.ui.showMessage(
          installmentZeroingRefused(fichaText_, request_.liquidated, written.message()));
  }

  void saveLiquidation(const KeyedRow& liquidation) {
    ctx_.dm.qrAtualiza.ExecSQL(
        "UPDATE viewliq SET SUBEMPENHADO=0 WHERE NUMSUB=1 AND VADEM>=0 AND PKEMP=?", {pkemp()});
    WriteResult written = save(writers_.liquidations, {pkemp(), 2}, liquidation);
    if (written.ok()) return;
    ctx_.ui.showMessage(ui::plainMessage(written.message()));
    ctx_.ui.showMessage(
        liquidationAnnulmentRefused(fichaText_, catec_, request_.liquidated, written.message()));
  }

  // One "AN" commitment per annulled commitment and month, rewritten on a re-run.
  void saveCommitment(const KeyedRow& commitment, std::optional<std::int64_t> rewritten) {
    WriteResult written = save(writers_.commitments, {rewritten.value_or(0)}, commitment);
    if (written.ok()) return;
    // Reported as the write fails and again as it is reconciled.
    for (int i = 0; i < 2; ++i)
      written.report([this](const std::exception& e) { app::ReportWriteError(ctx_.dm.app(), e); });
    ctx_.ui.showMessage(
        commitmentAnnulmentRefused(fichaText_, nempg_, pkemp(), request_.committed));
  }

  void showOrderRefused(std::optional<std::int64_t> order) {
    ctx_.ui.showMessage(orderRefused(order ? std::to_string(*order) : "", request_.paid));
  }

  BookingContext& ctx_;
  BookingWriters writers_;
  TableWriter unpaidInstallments_;  // DESSUB, found by (PKEMP, NUMSUB) while unpaid
  AnnulmentRequest request_;
  std::string fichaText_;
  std::string conta_;
  std::int64_t contad_;

  std::string catec_;
  std::int64_t nempg_ = 0;
  std::int64_t empresa_ = 0;
  bool later_ = false;  // annulments of the commitment dated after this one
  std::int64_t orders_ = 0;
  std::optional<std::int64_t> order_;
  std::optional<Movements> movements_;  // order_'s, when there is at most one
};

}  // namespace

void GERAANULACAO(BookingContext& ctx, const std::string& FICHA, const std::string& CONTA,
                  std::int64_t PKEMP, Currency VADEM, Currency VALIQ, Currency VAPAG,
                  const std::string& DATA, std::int64_t CODIF, std::int64_t CONTAD) {
  AnnulmentRequest request{PKEMP, std::stoll(FICHA), VADEM, VALIQ, VAPAG, parseDate(DATA), CODIF};
  Annulment annulment(ctx, request, FICHA, CONTA, CONTAD);
  BookWithEntityUnlocked(ctx.dm, ctx.entity, [&] { annulment.run(); });
}

}  // namespace incorpora::incorporation
