/*
 * Builds the fixture for commitment bookings: a fresh city hall yearly database made from the
 * scenario plus a few books of the city hall's own company, a booking session over the
 * installation, and helpers that run bookings and annulments and read back what they wrote. SetUp
 * installs the database before the session is made, and TearDown drops the session before the
 * database. An allocation's situation can be read either from CALCULA_SITUACAO or summed straight
 * from the commitment tables, so a test can check one against the other.
 */
#include "booking_fixture.h"

#include <ostream>

#include "incorporation/budget/annulment.h"
#include "incorporation/budget/commitment_booking.h"
#include "platform/text/number_format.h"
#include "scenario/build.h"
#include "scenario/schema.h"
#include "support/entity_database.h"

namespace incorpora::testing {

namespace {

// Books typed at the city hall for its own company: a commitment paid in part, with its
// liquidation, installment, paid order and bank movement.
void addOwnBooks(db::Connection& conn) {
  // The commitment has FICHA 1, 1000 committed and 400 paid; every later insert finds it by FICHA
  // = 1 and copies its PKEMP and DATAE, so it must come first.
  conn.execute(
      "INSERT INTO DESPES (PKEMP, FICHA, CODIF, DATAE, VADEM, VAPAG, TPEM, CATEGORIA, GRUPO, "
      "MODALIDADE, ELEMENTO, DESDOBRO) VALUES (0, 1, 2, '2018-01-10', 1000, 400, 'OR', '3', '3', "
      "'90', '39', '99')");
  // Liquidation 1 covers 600 of the 1000 committed.
  conn.execute(
      "INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM) SELECT PKEMP, 1, DATAE, 600 FROM DESPES "
      "WHERE FICHA = 1");
  // Installment 1 of liquidation 1, for the 400 that the order below pays.
  conn.execute(
      "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, PARCELA, DATAE, VADEM) SELECT PKEMP, 1, 1, 1, "
      "DATAE, 400 FROM DESPES WHERE FICHA = 1");
  // The order is sent with ORDPG 0, so the next two statements find it by MAX(ORDPG) rather than
  // by the number sent, which holds only while it is the highest order.
  conn.execute(
      "INSERT INTO ORDPAG (ORDPG, CODIF, EMPRESA, DATAE, DTPAG, VALOR, COMP) VALUES (0, 2, 1, "
      "'2018-01-10', '2018-01-10', 400, 'S')");
  conn.execute(
      "INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB, COMP) SELECT (SELECT MAX(ORDPG) FROM ORDPAG), "
      "PKEMP, 1, 'N' FROM DESPES WHERE FICHA = 1");
  // A bank movement of 400 on account 1001-0 for that order, sent with key 0.
  conn.execute(
      "INSERT INTO CHEQORD (CHEQORD, ORDPG, COMP, CONTA, CONTAD, CHEQN, DTLAN, VALOR) SELECT 0, "
      "MAX(ORDPG), 'S', '1001-0', 3, '000001', '2018-01-10', 400 FROM ORDPAG");
  // The lock is set after the January rows above; writes dated inside a lock are refused with
  // DATA_TRAVADA, as the writers test checks.
  conn.execute("UPDATE TABEMPRESA SET TRAVA = '2018-01-31' WHERE EMPRESA IN (1, 2)");
}

std::unique_ptr<db::Connection> freshCityHall() {
  // The builder creates the yearly objects and the module's objects before writing the scenario's
  // city hall books, then adds the own books on top.
  return freshDatabase("bookings-city-hall", [](db::Connection& conn) {
    scenario::Scenario s = tinyScenario();
    scenario::createYearlyObjects(conn);
    scenario::addModuleObjects(conn);
    scenario::writeBooks(s, s.cityHall, conn);
    addOwnBooks(conn);
  });
}

}  // namespace

Currency money(const char* amount) { return Currency::parse(amount); }

// The scripted ui records the message and gives its answer first; whileShown then runs while the
// box counts as open, and answer replaces the scripted answer only when it is set and the buttons
// make a question.
ui::Answer WatchingUi::showMessage(const ui::Message& message) {
  ui::Answer given = ScriptedUi::showMessage(message);
  if (whileShown) whileShown(message);
  return answer && ui::isQuestion(message.buttons) ? answer(message) : given;
}

// Prints like "(1000.00, 600.00, 400.00)" so a failed comparison shows all three amounts.
std::ostream& operator<<(std::ostream& out, const Situation& s) {
  return out << "(" << text::formatFloat("0.00", s.committed) << ", "
             << text::formatFloat("0.00", s.liquidated) << ", " << text::formatFloat("0.00", s.paid)
             << ")";
}

void BookingTest::SetUp() {
  InstallationTest::SetUp();
  db_ = useYearlyDatabase(freshCityHall());
  createChartDatabase();
  writeIni(standardIni());
  // The session opens its own connection to the installation and reads company 2's name, so it
  // needs the database, chart database and ini written above.
  session = std::make_unique<BookingSession>(watch, folder);
}

void BookingTest::TearDown() {
  // Reverse order of SetUp: the session closes its connection before the database it uses is
  // released.
  session.reset();
  db_.reset();
  InstallationTest::TearDown();
}

std::string BookingTest::budgetAllocation() { return budgetAllocations().front(); }

// Budget allocations (EXTRA = 'N') of company 2 numbered above 1000, ascending, so
// budgetAllocation gives the lowest.
std::vector<std::string> BookingTest::budgetAllocations() {
  std::vector<std::string> fichas;
  for (auto& r : rows("SELECT FICHA FROM DESDIS WHERE EMPRESA = 2 AND EXTRA = 'N' AND FICHA > "
                      "1000 ORDER BY FICHA"))
    fichas.push_back(r[0].asText());
  return fichas;
}

std::string BookingTest::extraAllocation() {
  // The lowest extra-budget allocation of company 2 whose BALCO does not start with 3211.
  return scalar(
             "SELECT FIRST 1 FICHA FROM DESDIS WHERE EMPRESA = 2 AND EXTRA = 'S' AND BALCO NOT "
             "STARTING WITH '3211' ORDER BY FICHA")
      .asText();
}

text::Date BookingTest::monthEndDate(int month) {
  return text::Date{2018, month, text::Date::daysInMonth(2018, month)};
}

// For month 2 this gives "28/02/2018"; the 16-byte buffer holds the ten characters and the
// terminator.
std::string BookingTest::monthEnd(int month) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/2018", text::Date::daysInMonth(2018, month),
                month);
  return buffer;
}

void BookingTest::book(const std::string& tpem, const std::string& ficha, int month,
                       const char* committed, const char* liquidated, const char* paid,
                       const char* catec) {
  // Every booking uses the same account, supplier and detail; amounts are parsed from literals and
  // the date is the month's last day.
  incorporation::GERAEMPENHOBAIXA(session->context(), tpem, ficha, kAccount, money(committed),
                                  money(liquidated), money(paid), monthEnd(month), kSupplier,
                                  kDetail, catec);
}

void BookingTest::annul(const std::string& ficha, std::int64_t pkemp, int month,
                        Situation balances) {
  // The balances passed are the ones the test expects the commitment to hold before it is
  // annulled.
  incorporation::GERAANULACAO(session->context(), ficha, kAccount, pkemp, balances.committed,
                              balances.liquidated, balances.paid, monthEnd(month), kSupplier,
                              kDetail);
}

Situation BookingTest::situation(const std::string& ficha, const text::Date& day) {
  // Sums every row CALCULA_SITUACAO gives for the allocation on that day; COALESCE turns no rows
  // into zeros, and a non-numeric ficha throws from std::stoll.
  auto row = db_->queryOne(
      "SELECT COALESCE(SUM(VADEM), 0), COALESCE(SUM(VALIQ), 0), COALESCE(SUM(VAPAG), 0) FROM "
      "CALCULA_SITUACAO(?) WHERE FICHA = ?",
      {day, std::stoll(ficha)});
  return {(*row)[0].asCurrency(), (*row)[1].asCurrency(), (*row)[2].asCurrency()};
}

Situation BookingTest::ownSums(const std::string& ficha, const text::Date& day) {
  db::Params p{std::stoll(ficha), day};
  // Committed counts commitments dated by the day and liquidated counts their liquidations; paid
  // counts an installment only when SUBORD links it to an order with COMP 'S' paid by the day. For
  // the own books on FICHA 1 this gives (1000, 600, 400) from 10/01 on.
  return {scalar("SELECT COALESCE(SUM(VADEM), 0) FROM DESPES WHERE FICHA = ? AND DATAE <= ?", p)
              .asCurrency(),
          scalar("SELECT COALESCE(SUM(L.VADEM), 0) FROM DESLIQ L JOIN DESPES D ON D.PKEMP = "
                 "L.PKEMP WHERE D.FICHA = ? AND L.DATAE <= ?",
                 p)
              .asCurrency(),
          scalar("SELECT COALESCE(SUM(S.VADEM), 0) FROM DESSUB S JOIN DESPES D ON D.PKEMP = "
                 "S.PKEMP JOIN SUBORD L ON L.PKEMP = S.PKEMP AND L.NUMSUB = S.NUMSUB JOIN ORDPAG O "
                 "ON O.ORDPG = L.ORDPG WHERE D.FICHA = ? AND O.COMP = 'S' AND O.DTPAG <= ?",
                 p)
              .asCurrency()};
}

std::vector<std::vector<db::Value>> BookingTest::rows(const std::string& sql,
                                                      const db::Params& params) {
  std::vector<std::vector<db::Value>> out;
  // Every row is copied out before the result set goes out of scope.
  for (db::ResultSet rs = db_->query(sql, params); rs.next();) out.push_back(rs.row().values());
  return out;
}

std::vector<std::vector<db::Value>> BookingTest::cityHallRows() {
  // The PKEMPs of commitments whose allocation belongs to company 1, used to limit the first three
  // tables.
  const std::string own =
      "(SELECT D.PKEMP FROM DESPES D JOIN DESDIS F ON F.FICHA = D.FICHA "
      "WHERE F.EMPRESA = 1)";
  std::vector<std::vector<db::Value>> all;
  // All tables go into one list in a fixed order, each sorted by its keys, so two snapshots can be
  // compared with ==.
  for (const std::string& sql :
       {"SELECT * FROM DESPES WHERE PKEMP IN " + own + " ORDER BY PKEMP",
        "SELECT * FROM DESLIQ WHERE PKEMP IN " + own + " ORDER BY PKEMP, NUMSUB",
        "SELECT * FROM DESSUB WHERE PKEMP IN " + own + " ORDER BY PKEMP, NUMSUB",
        std::string("SELECT * FROM ORDPAG WHERE EMPRESA = 1 ORDER BY ORDPG"),
        std::string("SELECT C.* FROM CHEQORD C JOIN ORDPAG O ON O.ORDPG = C.ORDPG WHERE "
                    "O.EMPRESA = 1 ORDER BY C.CHEQORD"),
        std::string("SELECT * FROM TABEMPRESA ORDER BY EMPRESA")}) {
    auto part = rows(sql);
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

std::vector<std::vector<db::Value>> BookingTest::bookingRows() {
  std::vector<std::vector<db::Value>> all;
  // Unlike cityHallRows this covers every company and adds SUBORD and EMPORD, but leaves out
  // TABEMPRESA.
  for (const char* sql :
       {"SELECT * FROM DESPES ORDER BY PKEMP", "SELECT * FROM DESLIQ ORDER BY PKEMP, NUMSUB",
        "SELECT * FROM DESSUB ORDER BY PKEMP, NUMSUB", "SELECT * FROM ORDPAG ORDER BY ORDPG",
        "SELECT * FROM SUBORD ORDER BY ORDPG, PKEMP, NUMSUB",
        "SELECT * FROM CHEQORD ORDER BY CHEQORD", "SELECT * FROM EMPORD ORDER BY ORDPG, PKEMP"}) {
    auto part = rows(sql);
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

db::Value BookingTest::scalar(const std::string& sql, const db::Params& params) {
  auto row = db_->queryOne(sql, params);
  // A query with no row gives a null value instead of failing.
  return row ? (*row)[0] : db::Value();
}

std::int64_t BookingTest::count(const std::string& sql, const db::Params& params) {
  return scalar(sql, params).asInt();
}

std::vector<std::string> BookingTest::messageTexts() const {
  std::vector<std::string> texts;
  // In the order the watching ui recorded them.
  for (const ui::Message& m : watch.messages()) texts.push_back(m.text);
  return texts;
}

}  // namespace incorpora::testing
