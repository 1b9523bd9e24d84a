#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/connection.h"

// What the city hall's books must hold for an entity after its months were incorporated in
// order, each computed by the test's own SQL over the books, the file set or the entity's
// database. Every check returns its differences, one line each naming the group and both sides;
// an empty list means the books agree.
namespace incorpora::testing::oracles {

using Differences = std::vector<std::string>;

// The differences one a line, for a failing expectation's message.
std::string listed(const Differences& differences);

// The entity as the city hall knows it: its company there, and the file set it sent.
struct Entity {
  int company = 0;
  std::filesystem::path files;
  int year = 2018;
};

// Per (CODLO, CFPRO, category) of the entity's budget allocations, the situation at the month's
// end (committed, liquidated, paid) equals the file's accumulated values.
Differences budgetSituation(db::Connection& cityHall, const Entity& entity, int month);
// Extra-budget allocations (other than carried-over and 3237): paid up to the month's end per
// BALCO equals the file's accumulated payments.
Differences extraBudgetPaid(db::Connection& cityHall, const Entity& entity, int month);
// Extra-budget revenue (other than 3237) up to the month's end per BALCO equals the file's
// accumulated revenue of the extra-budget codes.
Differences extraBudgetRevenue(db::Connection& cityHall, const Entity& entity, int month);
// Revenue per budget code up to the month's end equals the entity database's own, for the codes
// the city hall keeps for the entity (a code it does not keep is not booked, by design).
Differences revenue(db::Connection& cityHall, db::Connection& entityBooks, const Entity& entity,
                    int month);
// The month's credit orders per (day, account) equal its revenue.
Differences deposits(db::Connection& cityHall, const Entity& entity, int month);
// Per (ANO_RESTO, CODLO_ANT, CFPRO_ANT, CATEC_ANT) of the entity's carried-over allocations, the
// situation at the month's end equals the file's carried-over groups of that month; every
// carried-over commitment the run wrote holds its amount as its balance (SALDOSUB = VADEM,
// SUBEMPENHADO 0).
Differences carriedOver(db::Connection& cityHall, const Entity& entity, int month);
// The entity's journal rows of the month equal the file's, on the columns both keep, as a
// multiset, each marked as incorporated.
Differences journal(db::Connection& cityHall, const Entity& entity, int month);
// One amendment row per line the run incorporates (kinds 1 and 6 up, of decrees dated up to the
// month's end, but for a supplement whose companion decree number an unrelated decree of the
// city hall holds), with the line's amount, on an allocation of the line's unit, function and
// category (the modality's where the city hall executes at that level), under the line's decree
// or its companion; none for any other.
Differences amendments(db::Connection& cityHall, const Entity& entity, int month);

// Every installment of the entity's commitments is paid as its orders say, the paid-installment
// trigger's rule: VAPAG its amount and DTPAG the latest paid order's date while a paid order pays
// it, 0 and null otherwise (a zeroed installment whose orders are open has no payment date).
Differences installmentsFollowOrders(db::Connection& cityHall, const Entity& entity);

// The module's own reckoning of the entity's situation at the month's end equals, row for row,
// what CALCULA_SITUACAO gives for the entity's allocations.
Differences situationReckoning(db::Connection& cityHall, const Entity& entity, int month);

// The checks above that hold whatever the entity did, for the month; `entityBooks` feeds the
// revenue check.
Differences atMonthEnd(db::Connection& cityHall, db::Connection& entityBooks, const Entity& entity,
                       int month);

// After the month was undone, nothing of it is left: the entity's situation at the month's end,
// per budget class, extra-budget account (paid and revenue), revenue code and carried-over group,
// is its situation at the end of the month before.
Differences monthUndone(db::Connection& cityHall, const Entity& entity, int month);

// At the year's end the city hall's situation for the entity equals the entity's own situation,
// computed from its database: per budget class, extra-budget BALCO (paid and revenue), revenue
// code and carried-over group.
Differences entitySituation(db::Connection& cityHall, db::Connection& entityBooks,
                            const Entity& entity, int month);

}  // namespace incorpora::testing::oracles
