/*
 * Books months into a city hall database by hand from the generator's INCORPA and INCORPAD
 * packets. Accumulated sums one month's packet rows into budget, extra and revenue amounts.
 * BookMonth subtracts the previous month's sums and books each nonzero difference through a
 * Booker. That booking adds commitments with their liquidations, payments and orders, and revenue
 * entries. Allocations missing for extra items or revenue codes are created on the way. The
 * month's amendments follow last.
 */
#include "support/hand_booking.h"

#include <map>
#include <tuple>

#include "platform/dataset/packet.h"

namespace incorpora::testing {

namespace {

using text::Currency;

struct Amounts {
  Currency committed, liquidated, paid;
};

struct Month {
  // Keyed by CODLO, CFPRO and CATEC.
  std::map<std::tuple<std::string, std::string, std::string>, Amounts> budget;
  std::map<std::string, Currency> extra;
  std::map<std::string, std::pair<Currency, std::string>> revenue;  // CODRE: amount, BALCO
};

std::string Text(const dataset::Dataset& ds, const char* field) {
  return ds.value(field).isNull() ? "" : ds.value(field).asText();
}

Currency Money(const dataset::Dataset& ds, const char* field) {
  return ds.value(field).isNull() ? Currency() : ds.value(field).asCurrency();
}

// Routing per row, in order: a revenue code wins over BALCO, and BALCO wins over CODLO. Revenue
// codes starting with 1723 and units starting with 99 are not booked. For revenue, the BALCO kept
// is the one from the last row seen for that code.
Month Accumulated(dataset::Dataset& incorpa, int month) {
  Month m;
  for (incorpa.first(); !incorpa.eof(); incorpa.next()) {
    if (incorpa.value("MES").asInt() != month) continue;
    std::string codlo = Text(incorpa, "CODLO"), balco = Text(incorpa, "BALCO");
    std::string codre = Text(incorpa, "CODRE");
    if (!codre.empty()) {
      if (!codre.starts_with("1723"))
        m.revenue[codre] = {m.revenue[codre].first + Money(incorpa, "VAREC_ACUMULADO"), balco};
    } else if (!balco.empty()) {
      m.extra[balco] += Money(incorpa, "VAPAG_ACUMULADO");
    } else if (!codlo.empty() && !codlo.starts_with("99")) {
      Amounts& a = m.budget[{codlo, Text(incorpa, "CFPRO"), Text(incorpa, "CATEC")}];
      a.committed += Money(incorpa, "VADEM_ACUMULADO");
      a.liquidated += Money(incorpa, "LIQ_ACUMULADO");
      a.paid += Money(incorpa, "VAPAG_ACUMULADO");
    }
  }
  return m;
}

class Booker {
 public:
  Booker(db::Connection& db, int month, int empresa)
      : db_(db), empresa_(empresa), end_{2018, month, text::Date::daysInMonth(2018, month)} {}

  void commitment(std::int64_t ficha, const std::string& catec, Amounts a) {
    // CATEC's dot-separated parts fill CATEGORIA through DESDOBRO. For example, "3.3.90.30.01"
    // gives 3, 3, 90, 30 and 01. An empty CATEC leaves all five null.
    std::vector<std::string> parts(5);
    for (std::size_t i = 0, start = 0; i < 5 && !catec.empty(); ++i) {
      std::size_t dot = catec.find('.', start);
      parts[i] = catec.substr(start, dot - start);
      start = dot + 1;
    }
    auto part = [&](int i) { return parts[i].empty() ? db::Value() : db::Value(parts[i]); };
    // The commitment's key is read back with RETURNING, because the row's PKEMP is what the
    // liquidation and payment rows must reference.
    std::int64_t pkemp =
        (*db_.execute("INSERT INTO DESPES (PKEMP, NEMPG, TPEM, FICHA, DATAE, VADEM, CATEGORIA, "
                      "GRUPO, MODALIDADE, ELEMENTO, DESDOBRO, INCORPORADO) VALUES (0, 0, 'OR', ?, "
                      "?, ?, ?, ?, ?, ?, ?, 'P') RETURNING PKEMP",
                      {ficha, end_, a.committed, part(0), part(1), part(2), part(3), part(4)})
              .returned)[0]
            .asInt();
    // Zero amounts book no liquidation or payment.
    if (a.liquidated != Currency()) liquidation(pkemp, a.liquidated);
    if (a.paid != Currency()) payment(pkemp, a.paid);
  }

  void revenue(std::int64_t ficha, Currency amount) {
    db_.execute(
        "INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC, CONTA, CONTAD) VALUES (0, ?, ?, ?, "
        "'5001-7', 1)",
        {ficha, end_, amount});
  }

 private:
  void liquidation(std::int64_t pkemp, Currency amount) {
    const char* insert =
        "INSERT INTO DESLIQ (PKEMP, NUMSUB, NUMSUBA, DATAE, VADEM, INCORPORADO) VALUES (?, ?, ?, "
        "?, ?, 'S')";
    // Only the first liquidation of at least 10 in a Booker is split into an overbooking and an
    // annulment; later ones, and smaller ones, go in as one row.
    if (annulled_ || amount < Currency::fromInt(10)) {
      db_.execute(insert, {pkemp, 1, nullptr, end_, amount});
      return;
    }
    annulled_ = true;
    // The net stays the amount. For example, 250 is booked as 260 plus a row NUMSUB 2 referring to
    // NUMSUB 1 with -10.
    db_.execute(insert, {pkemp, 1, nullptr, end_, amount + Currency::fromInt(10)});
    db_.execute(insert, {pkemp, 2, 1, end_, -Currency::fromInt(10)});
  }

  void payment(std::int64_t pkemp, Currency amount) {
    db_.execute(
        "INSERT INTO DESSUB (PKEMP, NUMSUB, DATAE, VADEM, INCORPORADO) VALUES (?, 1, ?, ?, 'S')",
        {pkemp, end_, amount});
    // The order's key is read back so that SUBORD can link it to the commitment.
    std::int64_t ordpg =
        (*db_.execute("INSERT INTO ORDPAG (ORDPG, EMPRESA, DATAE, DTPAG, VALOR, COMP) VALUES (0, "
                      "?, ?, ?, ?, 'S') RETURNING ORDPG",
                      {empresa_, end_, end_, amount})
              .returned)[0]
            .asInt();
    db_.execute("INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB, COMP) VALUES (?, ?, 1, 'S')",
                {ordpg, pkemp});
  }

  db::Connection& db_;
  int empresa_;
  text::Date end_;
  bool annulled_ = false;
};

// Returns 0 when no row comes back; callers treat 0 as "no allocation found".
std::int64_t Ficha(db::Connection& db, const std::string& sql, const db::Params& params) {
  auto row = db.queryOne(sql, params);
  return row ? (*row)[0].asInt() : 0;
}

std::int64_t ExtraAllocation(db::Connection& db, int empresa, const std::string& balco) {
  std::int64_t ficha =
      Ficha(db, "SELECT MIN(FICHA) FROM DESDIS WHERE EMPRESA=? AND BALCO=?", {empresa, balco});
  if (ficha) return ficha;
  // A new allocation takes the highest existing FICHA plus one, with unit 990001 and EXTRA 'S'.
  ficha = Ficha(db, "SELECT MAX(FICHA) + 1 FROM DESDIS", {});
  db.execute(
      "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, BALCO, EXTRA) VALUES (?, ?, '990001', ?, 'S')",
      {ficha, empresa, balco});
  return ficha;
}

std::int64_t RevenueAllocation(db::Connection& db, int empresa, const std::string& codre,
                               const std::string& balco) {
  std::int64_t ficha =
      Ficha(db, "SELECT MIN(FICHA) FROM RECDIS WHERE EMPRESA=? AND CODRE=?", {empresa, codre});
  if (ficha) return ficha;
  // The revenue code is added to RECTAB only when absent, so a shared row already there is left
  // untouched.
  if (!db.queryOne("SELECT 1 FROM RECTAB WHERE CODRE=?", {codre}))
    db.execute("INSERT INTO RECTAB (CODRE, NOMRE) VALUES (?, 'RECEITA')", {codre});
  ficha = Ficha(db, "SELECT MAX(FICHA) + 1 FROM RECDIS", {});
  // EXTRA is 'S' only when the revenue carries a BALCO; otherwise BALCO is null and EXTRA 'N'.
  db.execute("INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, BALCO, EXTRA) VALUES (?, ?, ?, ?, ?)",
             {ficha, empresa, codre, balco.empty() ? db::Value() : db::Value(balco),
              balco.empty() ? "N" : "S"});
  return ficha;
}

void BookAmendments(db::Connection& db, const std::string& folder, int month, int empresa) {
  dataset::Dataset incorpad = dataset::loadPacket(folder + "INCORPAD.XML");
  for (incorpad.first(); !incorpad.eof(); incorpad.next()) {
    std::int64_t kind = incorpad.value("IE").asInt();
    // Only the month's rows are booked; kinds 2 and 3 are skipped.
    if (incorpad.value("MES").asInt() != month || kind == 2 || kind == 3) continue;
    std::int64_t ficha = Ficha(
        db, "SELECT MIN(FICHA) FROM DESDIS WHERE EMPRESA=? AND CODLO=? AND CFPRO=? AND CATEC=?",
        {empresa, incorpad.value("CODLO"), incorpad.value("CFPRO"), incorpad.value("CATEC")});
    // Packet decree numbers are shifted by 100 in CADDECRETO, and the decree row is added once
    // however many amendments share it.
    std::int64_t decreto = 100 + incorpad.value("DECRETO").asInt();
    if (!db.queryOne("SELECT 1 FROM CADDECRETO WHERE DECRETO=?", {decreto}))
      db.execute(
          "INSERT INTO CADDECRETO (DECRETO, DECRETONUM, DECRETOTIPO, DTLAN) VALUES (?, ?, "
          "?, ?)",
          {decreto, incorpad.value("DECRETONUM"), incorpad.value("DECRETOTIPO"),
           incorpad.value("DTLAN")});
    // NLANC 0 goes in the insert; the packet's own NLANC is kept in DESALD_INCORPA.
    db.execute(
        "INSERT INTO DESALD (NLANC, DECRETO, FICHA, DTLAN, IE, VALOR, DESALD_INCORPA) "
        "VALUES (0, ?, ?, ?, ?, ?, ?)",
        {decreto, ficha, incorpad.value("DTLAN"), kind, incorpad.value("VALOR"),
         incorpad.value("NLANC")});
  }
}

}  // namespace

void BookMonth(db::Connection& db, const std::string& folder, int month, int empresa) {
  dataset::Dataset incorpa = dataset::loadPacket(folder + "INCORPA.XML");
  Month now = Accumulated(incorpa, month);
  // The packet's amounts are running totals, so each month books only the difference from the
  // month before. For example, 300 committed in January and 450 in February books 150 in February.
  // Month 1 compares with zero.
  Month before = month > 1 ? Accumulated(incorpa, month - 1) : Month{};
  Booker book(db, month, empresa);
  for (const auto& [key, a] : now.budget) {
    const auto& [codlo, cfpro, catec] = key;
    // operator[] yields zero amounts for a key new this month. A key present only in the earlier
    // month books nothing, since the loop covers only this month's keys.
    Amounts b = before.budget[key];
    Amounts delta{a.committed - b.committed, a.liquidated - b.liquidated, a.paid - b.paid};
    if (delta.committed == Currency() && delta.liquidated == Currency() && delta.paid == Currency())
      continue;
    // The allocation is matched on the first nine characters of CATEC among non-extra allocations;
    // when none matches, Ficha gives 0.
    std::int64_t ficha = Ficha(db,
                               "SELECT MIN(FICHA) FROM DESDIS WHERE EMPRESA=? AND CODLO=? AND "
                               "CFPRO=? AND SUBSTRING(CATEC FROM 1 FOR 9)=? AND EXTRA='N'",
                               {empresa, codlo, cfpro, catec.substr(0, 9)});
    book.commitment(ficha, catec, delta);
  }
  for (const auto& [balco, paid] : now.extra) {
    Currency delta = paid - before.extra[balco];
    if (delta != Currency())
      book.commitment(ExtraAllocation(db, empresa, balco), "", {delta, Currency(), delta});
  }
  for (const auto& [codre, entry] : now.revenue) {
    Currency delta = entry.first - before.revenue[codre].first;
    if (delta != Currency())
      book.revenue(RevenueAllocation(db, empresa, codre, entry.second), delta);
  }
  // Amendments go last, after the month's commitments and revenue.
  BookAmendments(db, folder, month, empresa);
}

}  // namespace incorpora::testing
