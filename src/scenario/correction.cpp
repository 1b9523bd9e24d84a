/*
 * Applies the entity's January corrections to an already written database inside one transaction.
 * correctJanuary picks two January budget commitments that have no annulment. The first is the
 * lowest key among those with a January installment paid above 10, and the second is the lowest
 * key without a DESLIQ row. The paid one is raised, paid less and given a new 50.00 sibling, and
 * the idle one is annulled in full. New keys are drawn with GEN_ID from the same generators that
 * writeBooks restarts, so they follow the scenario's own keys.
 */
#include "scenario/correction.h"

#include <cstdint>
#include <optional>
#include <string>

#include "platform/db/connection.h"
#include "platform/db/transaction.h"

namespace incorpora::scenario {
namespace {

std::optional<std::int64_t> firstKey(db::Connection& books, const std::string& sql,
                                     const db::Params& params) {
  auto row = books.queryOne(sql, params);
  // No row and a null first column both mean no match.
  if (!row || (*row)[0].isNull()) return std::nullopt;
  return (*row)[0].asInt();
}

std::int64_t nextValue(db::Connection& books, const char* generator) {
  // GEN_ID with step 1 advances the generator and returns its new value; RDB$DATABASE has a single
  // row, so the query yields exactly one value.
  return (*books.queryOne(std::string("SELECT GEN_ID(") + generator + ", 1) FROM RDB$DATABASE"))[0]
      .asInt();
}

// A January budget commitment: its first by key, among those `condition` keeps.
std::optional<std::int64_t> januaryCommitment(db::Connection& books, int year,
                                              const std::string& condition) {
  // `condition` is pasted into the SQL after the fixed filters: non-extra allocations, TPEM 'OR'
  // and dates from 1 to 31 January of `year`.
  return firstKey(books,
                  "SELECT FIRST 1 D.PKEMP FROM DESPES D JOIN DESDIS F ON F.FICHA = D.FICHA WHERE "
                  "F.EXTRA = 'N' AND D.TPEM = 'OR' AND D.DATAE BETWEEN ? AND ? AND " +
                      condition + " ORDER BY D.PKEMP",
                  {text::Date{year, 1, 1}, text::Date{year, 1, 31}});
}

void raiseCommitment(db::Connection& books, std::int64_t pkemp) {
  books.execute("UPDATE DESPES SET VADEM = VADEM + 10 WHERE PKEMP = ?", {pkemp});
}

// An installment paid alone by its order, paid 10.00 less.
void payLess(db::Connection& books, std::int64_t pkemp) {
  // Takes the commitment's first order line whose installment paid more than 10; if there is none,
  // nothing here is changed.
  auto order = books.queryOne(
      "SELECT FIRST 1 L.ORDPG, L.NUMSUB FROM SUBORD L JOIN DESSUB S ON S.PKEMP = L.PKEMP AND "
      "S.NUMSUB = L.NUMSUB WHERE L.PKEMP = ? AND S.VAPAG > 10",
      {pkemp});
  if (!order) return;
  const db::Value ordpg = (*order)[0];
  // Order matters: VADEM is lowered first and VAPAG is then set to it, so an installment of 100
  // due becomes 90 due and 90 paid.
  books.execute("UPDATE DESSUB SET VADEM = VADEM - 10 WHERE PKEMP = ? AND NUMSUB = ?",
                {pkemp, (*order)[1]});
  // The order and every CHEQORD row of that order drop by the same 10 as the installment.
  books.execute("UPDATE ORDPAG SET VALOR = VALOR - 10 WHERE ORDPG = ?", {ordpg});
  books.execute("UPDATE CHEQORD SET VALOR = VALOR - 10 WHERE ORDPG = ?", {ordpg});
  books.execute("UPDATE DESSUB SET VAPAG = VADEM WHERE PKEMP = ? AND NUMSUB = ?",
                {pkemp, (*order)[1]});
  // Together with raiseCommitment, the commitment ends 10 higher in value and 10 lower in payment.
  books.execute("UPDATE DESPES SET VAPAG = VAPAG - 10 WHERE PKEMP = ?", {pkemp});
}

// A new commitment of 50.00 beside `model`, liquidated and paid on 15 January.
void addCommitment(db::Connection& books, std::int64_t model, int year) {
  const text::Date day{year, 1, 15};
  const std::int64_t pkemp = nextValue(books, "GEN_DESPES");
  // The classification columns are copied from `model`'s row, and NEMPG takes the same value as
  // the new key.
  books.execute(
      "INSERT INTO DESPES (PKEMP, NEMPG, TPEM, FICHA, CODIF, DATAE, VENCI, HISTO, PRODU, TIPO, "
      "FASE, LICIT, CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, DESDOBRO, EVGRUPO, EVCODIGO, "
      "VINGRUPO, VINCODIGO, VADEM, VAPAG, ANULA, SUBEM) SELECT ?, ?, TPEM, FICHA, CODIF, ?, ?, "
      "'EMPENHO CORRIGIDO', PRODU, TIPO, FASE, LICIT, CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, "
      "DESDOBRO, EVGRUPO, EVCODIGO, VINGRUPO, VINCODIGO, 50, 50, 0, 0 FROM DESPES WHERE PKEMP = ?",
      {pkemp, pkemp, day, day, model});
  // Liquidation 1 of 50 with nothing paid; installment 1 below carries the payment.
  books.execute(
      "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VENCI, PRODU, VADEM, VAPAG, ANULA) "
      "VALUES (?, 1, ?, ?, 'Liquidação', 50, 0, 0)",
      {pkemp, day, day});
  books.execute(
      "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, PARCELA, DATAE, VENCI, DTPAG, PRODU, VADEM, "
      "VAPAG) VALUES (?, 1, 1, 1, ?, ?, ?, 'Parcela', 50, 50)",
      {pkemp, day, day, day});
  const std::int64_t ordpg = nextValue(books, "GEN_ORDPAG");
  books.execute(
      "INSERT INTO ORDPAG (ORDPG, ORDPGSEQ, CODIF, EMPRESA, DATAE, VENCI, DTPAG, PRODU, VALOR, "
      "DESCO, ANULA, COMP) SELECT ?, 0, D.CODIF, F.EMPRESA, ?, ?, ?, 'Pagamento', 50, 0, 0, 'S' "
      "FROM DESPES D JOIN DESDIS F ON F.FICHA = D.FICHA WHERE D.PKEMP = ?",
      {ordpg, day, day, day, pkemp});
  books.execute("INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB, COMP) VALUES (?, ?, 1, 'N')",
                {ordpg, pkemp});
  // The bank columns come from the first existing CHEQORD row; if that table is empty, the SELECT
  // yields no row and no check is inserted.
  books.execute(
      "INSERT INTO CHEQORD (CHEQORD, ORDPG, COMP, CONTA, CONTAD, CHEQN, DTLAN, VALOR) SELECT "
      "FIRST 1 ?, ?, 'S', CONTA, CONTAD, '999999', ?, 50 FROM CHEQORD",
      {nextValue(books, "GEN_CHEQORD"), ordpg, day});
}

void annulInFull(db::Connection& books, std::int64_t pkemp, int year) {
  const text::Date day{year, 1, 31};
  const std::int64_t annulment = nextValue(books, "GEN_DESPES");
  // The annulment is a DESPES row of TPEM 'AN' that points to the annulled key through PKEMPA, has
  // VADEM and ANULA set to the negated original value, and is dated 31 January.
  books.execute(
      "INSERT INTO DESPES (PKEMP, NEMPG, TPEM, PKEMPA, FICHA, CODIF, DATAE, VENCI, HISTO, PRODU, "
      "TIPO, FASE, LICIT, CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, DESDOBRO, EVGRUPO, EVCODIGO, "
      "VINGRUPO, VINCODIGO, VADEM, VAPAG, ANULA, SUBEM) SELECT ?, ?, 'AN', PKEMP, FICHA, CODIF, "
      "?, ?, 'ANULAÇÃO DE EMPENHO', 'Anulação total', TIPO, FASE, LICIT, CATEGORIA, GRUPO, "
      "MODALIDADE, ELEMENTO, DESDOBRO, EVGRUPO, EVCODIGO, VINGRUPO, VINCODIGO, -VADEM, 0, -VADEM, "
      "0 FROM DESPES WHERE PKEMP = ?",
      {annulment, annulment, day, day, pkemp});
}

}  // namespace

void correctJanuary(db::Connection& entityBooks, int year) {
  db::Transaction tx(entityBooks);
  // A commitment counts as open while no 'AN' row points to it through PKEMPA.
  const std::string open =
      "NOT EXISTS (SELECT 1 FROM DESPES A WHERE A.PKEMPA = D.PKEMP AND A.TPEM = 'AN')";
  // The three changes act on one picked commitment and run in this order; with no match, none of
  // them happens.
  if (auto paid =
          januaryCommitment(entityBooks, year,
                            open + " AND EXISTS (SELECT 1 FROM DESSUB S WHERE S.PKEMP = D.PKEMP "
                                   "AND EXTRACT(MONTH FROM S.DTPAG) = 1 AND S.VAPAG > 10)")) {
    raiseCommitment(entityBooks, *paid);
    payLess(entityBooks, *paid);
    addCommitment(entityBooks, *paid, year);
  }
  if (auto idle = januaryCommitment(
          entityBooks, year,
          open + " AND NOT EXISTS (SELECT 1 FROM DESLIQ L WHERE L.PKEMP = D.PKEMP)"))
    annulInFull(entityBooks, *idle, year);
  // Reached only when every step above has returned.
  tx.commit();
}

}  // namespace incorpora::scenario
