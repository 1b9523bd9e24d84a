#include <gtest/gtest.h>

#include "booking_fixture.h"
#include "incorporation/writing/payment_order.h"

namespace incorpora::testing {
namespace {

using incorporation::OrderValues;

class PaymentOrder : public BookingTest {
 protected:
  incorporation::BookingContext& ctx() { return session->context(); }
  std::int64_t generator() {
    return scalar("SELECT GEN_ID(GEN_ORDPAG, 0) FROM RDB$DATABASE").asInt();
  }
  OrderValues values(const char* amount) { return {1, 2, monthEndDate(2), money(amount)}; }
};

// A new order takes GEN_ORDPAG's next number; written paid or open, it carries the date as its
// payment date; without a state it stays open and undated, to be marked later.
TEST_F(PaymentOrder, ANewOrderIsNumberedAndWrittenInTheStateAsked) {
  struct Case {
    const char* name;
    std::optional<bool> paid;
    const char* comp;
    bool dated;
  };
  for (const Case& c : {Case{"paid", true, "S", true}, Case{"open", false, "N", true},
                        Case{"to be marked", std::nullopt, "N", false}}) {
    SCOPED_TRACE(c.name);
    std::int64_t next = generator() + 1;
    auto order = incorporation::writeOrder(ctx(), std::nullopt, values("5.00"), c.paid);
    ASSERT_EQ(order, next);
    auto row =
        *db_->queryOne("SELECT COMP, DTPAG, VALOR, ORDPGSEQ FROM ORDPAG WHERE ORDPG = ?", {*order});
    EXPECT_EQ(row[0].asText(), c.comp);
    EXPECT_EQ(row[1].isNull(), !c.dated);
    EXPECT_EQ(row[2].asCurrency(), money("5.00"));
    EXPECT_EQ(row[3].asInt(), 0);
  }
  // An order that is gone is written anew.
  auto again = incorporation::writeOrder(ctx(), 999999, values("6.00"));
  EXPECT_EQ(again, generator());
  EXPECT_TRUE(messageTexts().empty());
}

TEST_F(PaymentOrder, AnOrdersFirstMovementIsWrittenOpenAndNumberedByTheTable) {
  auto order = incorporation::writeOrder(ctx(), std::nullopt, values("5.00"), true);
  ASSERT_TRUE(order);
  ASSERT_TRUE(incorporation::writeMovements(ctx(), *order, kAccount, 0, monthEndDate(2),
                                            money("5.00"), incorporation::Movements{}));
  auto row = *db_->queryOne(
      "SELECT COMP, CHEQORD, CONTAD, CHEQN, VALOR FROM CHEQORD WHERE ORDPG = ?", {*order});
  EXPECT_EQ(row[0].asText(), "N");
  EXPECT_GT(row[1].asInt(), 0);
  EXPECT_TRUE(row[2].isNull());
  EXPECT_EQ(row[3].asText(), "000000");
  EXPECT_EQ(row[4].asCurrency(), money("5.00"));
}

// A movement on an account the city hall does not have is refused with the cancelled box.
TEST_F(PaymentOrder, ARefusedMovementIsShownAsCancelledAndLeavesNothing) {
  auto order = incorporation::writeOrder(ctx(), std::nullopt, values("5.00"));
  ASSERT_TRUE(order);
  EXPECT_FALSE(incorporation::writeMovements(ctx(), *order, "NO-SUCH", 1, monthEndDate(2),
                                             money("5.00"), incorporation::Movements{}));
  auto texts = messageTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(texts[0].starts_with("Atenção: O seguinte erro ocorreu: \r\r"));
  EXPECT_TRUE(texts[0].ends_with("\r\rOperação Cancelada !!!"));
  EXPECT_NE(texts[0].find("FK_CHEQORD_DESCON"), std::string::npos);
  EXPECT_EQ(count("SELECT COUNT(*) FROM CHEQORD WHERE ORDPG = ?", {*order}), 0);
}

}  // namespace
}  // namespace incorpora::testing
