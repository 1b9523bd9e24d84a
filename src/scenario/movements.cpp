/*
 * Turns an entity's books into SQL inserts through a BatchWriter: commitments into DESPES,
 * liquidations into VIEWLIQ, and each payment as an installment, an order, its link, a bank
 * movement and sometimes a note. Revenues, journal postings and cash movements follow. Bulk
 * execution is generated chunk by chunk with the same describe code, and its keys are shifted past
 * those already written. One order counter runs through the main payments and every chunk, so
 * payment order numbers never repeat.
 */
#include <algorithm>
#include <map>

#include "scenario/books_writer.h"
#include "scenario/describe_parts.h"

namespace incorpora::scenario {
namespace {

struct Classification {
  std::string categoria, grupo, modalidade, elemento, desdobro;
};

// Cuts a 12-character category by position: "3.3.90.39.01" gives "3", "3", "90", "39", "01". A
// shorter category, such as the empty one of extra-budget payments, gives all empty parts, which
// orNull writes as NULL.
Classification split(const std::string& catec) {
  if (catec.size() < 12) return {};
  return {catec.substr(0, 1), catec.substr(2, 1), catec.substr(4, 2), catec.substr(7, 2),
          catec.substr(10, 2)};
}

db::Value orNull(const std::string& text) { return text.empty() ? db::Value() : db::Value(text); }

void writeCommitments(const Books& books, BatchWriter& out) {
  // at() throws when a commitment names a ficha with no allocation in these books.
  std::map<int, const Allocation*> allocations;
  for (const Allocation& a : books.allocations) allocations[a.ficha] = &a;
  // VAPAG is the sum of the commitment's paid installments, negative reversals included. A
  // commitment with no paid installment gets a default Currency from operator[].
  std::map<int, Currency> paid;
  for (const Payment& p : books.payments) {
    if (p.paid) paid[p.pkemp] += p.amount;
  }
  for (const Commitment& c : books.commitments) {
    const Allocation& allocation = *allocations.at(c.ficha);
    Classification parts = split(c.catec);
    bool annulment = c.kind == "AN";
    // ANO_RESTO is written only for carried-over commitments (those with a unit before), taking
    // yearOfOrigin as it stands even when it is empty. ANULA repeats the negative amount only on
    // annulments.
    out.insert(
        "INSERT INTO DESPES (PKEMP, NEMPG, TPEM, PKEMPA, FICHA, CODIF, DATAE, VENCI, HISTO, "
        "PRODU, TIPO, FASE, LICIT, CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, DESDOBRO, EVGRUPO, "
        "EVCODIGO, VINGRUPO, VINCODIGO, VADEM, VAPAG, ANULA, SUBEM, ANO_RESTO, CODLO_ANT, "
        "CFPRO_ANT, CATEC_ANT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '3', 'DISPENSA', ?, ?, ?, "
        "?, ?, '001', '001', ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)",
        {c.pkemp,
         c.pkemp,
         c.kind,
         c.annuls == 0 ? db::Value() : db::Value(c.annuls),
         c.ficha,
         c.supplier,
         c.date,
         c.date,
         annulment ? "ANULAÇÃO DE EMPENHO" : "EMPENHO " + std::to_string(c.pkemp),
         annulment ? "Anulação parcial" : "Aquisição de bens e serviços",
         allocation.extra ? "2" : "1",
         orNull(parts.categoria),
         orNull(parts.grupo),
         orNull(parts.modalidade),
         orNull(parts.elemento),
         orNull(parts.desdobro),
         allocation.vingrupo,
         allocation.vincodigo,
         c.amount,
         paid[c.pkemp],
         annulment ? c.amount : Currency(),
         c.unitBefore.empty() ? db::Value() : db::Value(c.yearOfOrigin),
         orNull(c.unitBefore),
         orNull(c.programmeBefore),
         orNull(c.categoryBefore)});
  }
}

void writeLiquidations(const Books& books, BatchWriter& out) {
  for (const Liquidation& l : books.liquidations) {
    // A nonzero annuls marks a reversal, and NUMSUBA then names the liquidation number it
    // reverses.
    bool annulment = l.annuls != 0;
    out.insert(
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, NUMSUBA, DATAE, VENCI, PRODU, VADEM, VAPAG, ANULA) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?)",
        {l.pkemp, l.number, annulment ? db::Value(l.annuls) : db::Value(), l.date, l.date,
         annulment ? "Anulação de liquidação" : "Liquidação", l.amount,
         annulment ? l.amount : Currency()});
  }
}

// Each installment has its own payment order, the order's link and its bank movement; a paid
// installment carries its amount and payment date, as the schema's trigger keeps them.
// Orders are numbered on from order.
void writePayments(const Books& books, BatchWriter& out, int& order) {
  // Every payment moves through the books' first bank account, so the books must hold at least
  // one.
  const BankAccount& account = books.accounts.front();
  for (const Payment& p : books.payments) {
    // Incremented before use, so the order numbers continue from the caller's counter: starting at
    // 0, the first order is 1.
    ++order;
    // An unpaid installment leaves DTPAG NULL and VAPAG at a default Currency, and its order and
    // bank movement get COMP 'N'.
    db::Value paidOn = p.paid ? db::Value(p.date) : db::Value();
    out.insert(
        "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, PARCELA, DATAE, VENCI, DTPAG, PRODU, VADEM, "
        "VAPAG) VALUES (?, ?, ?, ?, ?, ?, ?, 'Parcela', ?, ?)",
        {p.pkemp, p.installment, p.liquidation, p.installment, p.date, p.date, paidOn, p.amount,
         p.paid ? p.amount : Currency()});
    out.insert(
        "INSERT INTO ORDPAG (ORDPG, ORDPGSEQ, CODIF, EMPRESA, DATAE, VENCI, DTPAG, PRODU, VALOR, "
        "DESCO, ANULA, COMP) VALUES (?, 0, ?, ?, ?, ?, ?, 'Pagamento', ?, 0, 0, ?)",
        {order, p.supplier, books.owner.code, p.date, p.date, paidOn, p.amount,
         p.paid ? "S" : "N"});
    out.insert("INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB, COMP) VALUES (?, ?, ?, 'N')",
               {order, p.pkemp, p.installment});
    // The bank movement is keyed by the order number. Its cheque number is 100000 plus the order:
    // order 7 gives "100007".
    out.insert(
        "INSERT INTO CHEQORD (CHEQORD, ORDPG, COMP, CONTA, CONTAD, CHEQN, DTLAN, VALOR) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {order, order, p.paid ? "S" : "N", account.number, account.detail,
         std::to_string(100000 + order), p.date, p.amount});
    // Only first installments of commitments whose key is a multiple of 5 get a note, e.g. key 10
    // gets "NF 10". Bulk keys count after their shift.
    if (p.pkemp % 5 == 0 && p.installment == 1) {
      out.insert("INSERT INTO NOTA (NOTA, PKEMP, NUMERO, DATAE, VALOR) VALUES (0, ?, ?, ?, ?)",
                 {p.pkemp, "NF " + std::to_string(p.pkemp), p.date, p.amount});
    }
  }
}

void writeRevenueJournalAndCash(const Books& books, BatchWriter& out) {
  const BankAccount& account = books.accounts.front();
  for (const RevenueEntry& r : books.revenues) {
    out.insert(
        "INSERT INTO RECEIT (NLANC, FICHA, DTLAN, DTREC, VAREC, CONTA, CONTAD, HISTO) "
        "VALUES (0, ?, ?, ?, ?, ?, ?, 'Arrecadação')",
        {r.ficha, r.date, r.date, r.amount, account.number, account.detail});
  }
  for (const Posting& p : books.journal) {
    out.insert(
        "INSERT INTO CONDIA_TCE (SEQUENCIA, LANCAMENTO, DATAE, UG, BALCO, TITCO, D_C, VALOR, "
        "HISTORICO, FONGRUPO, FONCODIGO, VINGRUPO, VINCODIGO) "
        "VALUES (0, ?, ?, ?, ?, ?, ?, ?, ?, '01', '110', '110', '000')",
        {p.entry, p.date, books.owner.code, p.balco, p.title, p.side, p.value,
         "Lançamento " + std::to_string(p.entry)});
  }
  for (const CashEntry& c : books.cashBook) {
    out.insert("INSERT INTO ORDCAI (NLANC, DTLAN, CONTA, HISTO, VALOR) VALUES (0, ?, ?, ?, ?)",
               {c.date, account.number, "Movimento do caixa", c.value});
  }
}

// Only commitment keys and the commitments they annul move. A liquidation's annuls is an
// installment number within its commitment, so it stays as it is.
void shiftKeys(Books& books, int offset) {
  for (Commitment& c : books.commitments) {
    c.pkemp += offset;
    if (c.annuls != 0) c.annuls += offset;
  }
  for (Liquidation& l : books.liquidations) l.pkemp += offset;
  for (Payment& p : books.payments) p.pkemp += offset;
}

// A few allocations at a time, keyed after the commitments and orders already written.
void writeBulkExecution(const Scenario& scenario, const Books& books, int& order,
                        BatchWriter& out) {
  constexpr int kAllocationsAtOnce = 50;
  const BulkExecution& bulk = books.bulk;
  Random random(bulk.seed);
  int lastKey = books.commitments.empty() ? 0 : books.commitments.back().pkemp;
  auto first = std::find_if(books.allocations.begin(), books.allocations.end(),
                            [&](const Allocation& a) { return a.ficha == bulk.firstFicha; });
  for (int done = 0; done < bulk.allocations; done += kAllocationsAtOnce) {
    // The chunk holds only what describing and writing read: suppliers bound the drawn supplier,
    // and accounts feed writePayments.
    Books chunk;
    chunk.owner = books.owner;
    chunk.accounts = books.accounts;
    chunk.suppliers = books.suppliers;
    // With 120 bulk allocations the chunks hold 50, 50 and 20.
    int count = std::min(kAllocationsAtOnce, bulk.allocations - done);
    chunk.allocations.assign(first + done, first + done + count);
    // Each chunk starts empty, so its keys begin at 1, while `random` is shared and its draws run
    // on across chunks.
    for (const Allocation& allocation : chunk.allocations)
      describeAllocationExecution(chunk, allocation, bulk.commitmentsPerAllocation,
                                  scenario.options.year, random);
    // With lastKey 300, the chunk's keys 1, 2, … become 301, 302, …, and the next chunk then
    // starts after this one's last.
    shiftKeys(chunk, lastKey);
    lastKey = chunk.commitments.back().pkemp;
    writeCommitments(chunk, out);
    writeLiquidations(chunk, out);
    writePayments(chunk, out, order);
  }
}

}  // namespace

void writeMovements(const Scenario& scenario, const Books& books, BatchWriter& out) {
  int order = 0;
  writeCommitments(books, out);
  writeLiquidations(books, out);
  writePayments(books, out, order);
  // Bulk commitments and orders are written after the books' own, whose keys and order numbers
  // they continue.
  if (books.bulk.allocations > 0) writeBulkExecution(scenario, books, order, out);
  writeRevenueJournalAndCash(books, out);
}

}  // namespace incorpora::scenario
