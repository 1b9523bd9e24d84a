#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "booking_session.h"
#include "platform/text/currency.h"
#include "support/installation_fixture.h"

namespace incorpora::testing {

using text::Currency;

// The advice that ends the bookings' failure boxes.
inline const char* const kTail =
    "Atenção: Verifique no final da incorporação quais fichas ficaram com divergencias! Caso "
    "houve alguma suplementação que o programa não pode efetuar automaticamente, essa "
    "suplementação será mostrada no final da incorporação! Cadastre essas suplementações e "
    "reincorpore!";

// Money from a literal such as "-40.00".
Currency money(const char* amount);

// A ui that records like the scripted one and lets a test act while a box is open, or choose
// the answer to a question itself.
class WatchingUi : public ui::ScriptedUi {
 public:
  std::function<void(const ui::Message&)> whileShown;
  std::function<ui::Answer(const ui::Message&)> answer;
  ui::Answer showMessage(const ui::Message& message) override;
};

// (committed, liquidated, paid)
struct Situation {
  Currency committed, liquidated, paid;
  bool operator==(const Situation&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Situation& s);

// A city hall from the scenario builder (company 1, with some books of its own and its lock set
// on 31/01) holding the scenario's entity (company 2, lock also on 31/01), installed with the
// module's objects, and the bookings' context for that entity.
class BookingTest : public InstallationTest {
 protected:
  static constexpr const char* kAccount = "5001-7";
  static constexpr int kSupplier = 1;
  static constexpr int kDetail = 1;
  static constexpr const char* kCategory = "3.3.90.39.99";

  void SetUp() override;
  void TearDown() override;

  // A budget allocation of the entity matched at the city hall, and an extra-budget one.
  std::string budgetAllocation();
  std::vector<std::string> budgetAllocations();
  std::string extraAllocation();

  // The month's last day as "DD/MM/YYYY" and as a date.
  static std::string monthEnd(int month);
  static text::Date monthEndDate(int month);

  void book(const std::string& tpem, const std::string& ficha, int month, const char* committed,
            const char* liquidated, const char* paid, const char* catec = kCategory);
  void annul(const std::string& ficha, std::int64_t pkemp, int month, Situation balances);

  // The allocation's situation on a day: by CALCULA_SITUACAO and by the test's own sums.
  Situation situation(const std::string& ficha, const text::Date& day);
  Situation ownSums(const std::string& ficha, const text::Date& day);

  // Every row of the commitment tables of the city hall's own company, and its lock.
  std::vector<std::vector<db::Value>> cityHallRows();
  // Every row of the tables a booking writes, keys included.
  std::vector<std::vector<db::Value>> bookingRows();
  std::vector<std::vector<db::Value>> rows(const std::string& sql, const db::Params& params = {});
  db::Value scalar(const std::string& sql, const db::Params& params = {});
  std::int64_t count(const std::string& sql, const db::Params& params = {});

  std::vector<std::string> messageTexts() const;

  std::unique_ptr<db::Connection> db_;
  WatchingUi watch;
  std::unique_ptr<BookingSession> session;
};

}  // namespace incorpora::testing
