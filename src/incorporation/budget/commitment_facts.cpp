/*
 * Reads the NEMPG and VADEM of the DESPES row with the given PKEMP, keeping the given FICHA and
 * PKEMP beside them; without a row both stay at their defaults.
 */
#include "incorporation/budget/commitment_facts.h"

#include "app/tdm.h"
#include "incorporation/writing/booking_context.h"

namespace incorpora::incorporation {

CommitmentFacts commitmentFacts(BookingContext& ctx, const std::string& ficha, std::int64_t pkemp) {
  CommitmentFacts c;
  c.ficha = ficha;
  c.pkemp = pkemp;
  auto row = ctx.dm.qrAtualiza.OpenOne("SELECT NEMPG,VADEM FROM DESPES WHERE PKEMP = ?", {pkemp});
  if (row) {
    c.nempg = (*row)["NEMPG"].asInt();
    c.vadem = (*row)["VADEM"].asCurrency();
  }
  return c;
}

}  // namespace incorpora::incorporation
