#pragma once

#include <cstdint>
#include <string>

#include "platform/text/currency.h"
#include "platform/ui/message.h"

namespace incorpora::incorporation {

using text::Currency;

// The boxes of the commitment and annulment bookings. Amounts are shown "#,0.00".

struct CommitmentFacts {
  std::string ficha;
  std::int64_t nempg = 0;
  std::int64_t pkemp = 0;
  Currency vadem;  // the commitment's current amount
};

ui::Message commitmentRefused(const std::string& ficha, Currency satua, Currency empenhado,
                              const std::string& last);  // M1
ui::Message liquidationRefused(const CommitmentFacts& c, Currency liquidado,
                               const std::string& last);  // M2
ui::Message installmentRefused(const CommitmentFacts& c, Currency liquidado, Currency pago,
                               const std::string& last);  // M3
ui::Message commitmentNotBooked(const std::string& ficha, const std::string& data,
                                const std::string& catec, Currency pago);  // M4
ui::Message orderRefused(const std::string& order, Currency pago);         // M5, A5
ui::Message extraAllocationMissing(const std::string& ficha);              // M6

ui::Message paymentAnnulmentRefused(const std::string& ficha, const std::string& catec,
                                    Currency vapag, const std::string& last);  // A1
ui::Message installmentZeroingRefused(const std::string& ficha, Currency valiq,
                                      const std::string& last);  // A2
ui::Message liquidationAnnulmentRefused(const std::string& ficha, const std::string& catec,
                                        Currency valiq, const std::string& last);  // A3
ui::Message commitmentAnnulmentRefused(const std::string& ficha, std::int64_t nempg,
                                       std::int64_t pkemp, Currency vadem);  // A4

// Carried-over reversals of an earlier month's payment and liquidation; amounts as written.
ui::Message carriedOverPaymentReversalRefused(const std::string& ficha, Currency amount);
ui::Message carriedOverLiquidationReversalRefused(const std::string& ficha, Currency amount);

}  // namespace incorpora::incorporation
