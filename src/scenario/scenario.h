#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/currency.h"
#include "platform/text/date.h"

namespace incorpora::scenario {

using text::Currency;
using text::Date;

// How much execution a scenario holds: tiny for tests, small for the demo, large (thousands of
// allocations, hundreds of thousands of commitments) for benchmarks.
enum class ScenarioSize { Tiny, Small, Large };

// How many books of its own the city hall keeps beside the entity's: a few, or (for benchmarks)
// hundreds of thousands of commitments on allocations of its own, or ten times as many.
enum class CityHallSize { Few, Large, TenTimesLarge };

// A scenario whose entity breaks one rule of the checks made before files are generated.
enum class Breakage {
  None,
  NegativeBalance,             // an allocation committed above its budget
  LiquidatedAboveCommitted,    // a liquidation dated before its commitment
  PaidAboveLiquidated,         // a payment dated before its liquidation
  ExtraWithoutPatrimonialCode  // an extra-budget allocation without BALCO
};

// What one municipality does otherwise than another. The demo's seed keeps the plain city
// (every field as it stands here); any other seed draws each field.
struct Variety {
  std::string cityHallExecution = "E";  // the city hall's PARAMORC.EXECUCAO: "E" or "M"
  // Amendment lines of kinds 4 to 7 and 9 to 11, and one on an allocation without category.
  bool everyAmendmentKind = false;
  // An entity decree whose number the city hall keeps for a decree of its own, with amendments
  // of another kind (its supplements go to the companion decree), and one whose companion
  // number is already an unrelated decree's.
  bool decreeNumbersTaken = false;
  // The city hall keeps the entity's extra-budget items under revenue codes of its own.
  bool ownExtraCodes = false;
  // The city hall holds a second allocation of some of the entity's classes (another source).
  bool twinsAtCityHall = false;
  // Every month from February reverses part of a payment and of a liquidation of the month
  // before, on a class that has no other movement that month.
  bool reversals = false;
  // A carried-over group fully cancelled in one month and back with a new commitment later.
  bool carriedOverReturns = false;
  int quietMonth = 0;  // a month (3 to 11) with no movement at all, or 0
  // After January is delivered the entity changes, adds and annuls January commitments
  // (correctJanuary in build.h) and sends January again.
  bool correctsJanuary = false;
  // The payments of an extra-budget item carry two categories, which the file gives as two rows
  // of the item's account a month.
  bool classifiedExtras = false;
  // The not-processed carried-over allocation has no RPROC, which the city hall reads as not
  // processed and the file gives as a group without PROCESSADO.
  bool unmarkedCarriedOver = false;

  bool operator==(const Variety&) const = default;
};

inline constexpr std::uint64_t kDemoSeed = 1;

// The variety a seed draws: the plain city for the demo's seed.
Variety drawVariety(std::uint64_t seed);

struct ScenarioOptions {
  std::uint64_t seed = kDemoSeed;
  ScenarioSize size = ScenarioSize::Tiny;
  Breakage breakage = Breakage::None;
  int year = 2018;
  CityHallSize cityHall = CityHallSize::Few;
  int entities = 1;                  // the city council and up to four further entities
  std::optional<Variety> variety{};  // drawn from the seed when not given
};

struct Company {
  int code = 0;
  std::string name;
  std::string type;  // TABEMPRESA.TIPO: "1" city hall, "2" city council
};

struct Unit {
  std::string codlo;  // PPOOUU
  std::string name;
};

struct BankAccount {
  std::string number;
  int company = 0;
  std::string name;
  std::string balco;
  int detail = 0;        // DESCON_DETALHE.CONTAD
  int closedDetail = 0;  // a further detail code already closed, or 0
};

// An allocation, budget (extra false) or extra-budget (carried-over commitments among them).
struct Allocation {
  int ficha = 0;
  int company = 0;
  std::string codlo;
  std::string cfpro;
  std::string catec;  // x.x.xx.xx.00; empty for extra-budget allocations
  Currency budget;
  std::string vingrupo = "110";
  std::string vincodigo = "000";
  int foninduso = 1;
  std::string fongrupo = "01";
  std::string foncodigo = "110";
  std::string esfera = "F";
  std::string balco;
  std::string balcoTce;
  bool extra = false;
  std::string processed;  // RPROC of carried-over allocations: "S" or "N"
  bool unmarked = false;  // a carried-over one written without RPROC
  int extraRegister = 0;  // EXTRA register number, 0 for none
};

struct ExtraRegister {
  int number = 0;
  int company = 0;
  std::string balco;
  std::string balcoTce;
  std::string description;
};

struct Commitment {
  int pkemp = 0;
  int ficha = 0;
  Date date;
  std::string kind = "OR";  // TPEM: OR, EX, AN
  std::string catec;        // dotted c.g.mm.ee.dd, empty when unclassified
  Currency amount;
  int annuls = 0;  // PKEMPA of an annulment
  int supplier = 1;
  // Carried-over commitments: year of origin and classification in that year.
  std::string yearOfOrigin{};
  std::string unitBefore{};
  std::string programmeBefore{};
  std::string categoryBefore{};
};

struct Liquidation {
  int pkemp = 0;
  int number = 0;
  Date date;
  Currency amount;
  int annuls = 0;  // NUMSUBA of a liquidation annulment
};

// An installment paid (or to be paid) by its own payment order.
struct Payment {
  int pkemp = 0;
  int installment = 0;
  int liquidation = 0;
  Date date;
  Currency amount;
  bool paid = true;
  int supplier = 1;
};

struct Decree {
  int key = 0;
  int number = 0;
  std::string type;  // S supplementary, T transfer
  Date date;
  std::string law;
};

struct Amendment {
  int key = 0;
  int decree = 0;
  int ficha = 0;
  Date date;
  int kind = 1;    // IE: 1 supplement, 2 and 3 reductions, 8 transfer
  Currency value;  // signed
};

struct RevenueAllocation {
  int ficha = 0;
  int company = 0;
  std::string code;
  std::string name;
  bool extra = false;
  std::string balco;
  std::string balcoTce;
  int extraRegister = 0;
  Currency estimate;
};

struct RevenueEntry {
  int ficha = 0;
  Date date;
  Currency amount;
};

struct ChartAccount {
  std::string balco;
  std::string title;
  bool userCreated = false;
};

struct Posting {
  Date date;
  int entry = 0;
  std::string balco;
  std::string title;
  std::string side;  // D or C
  Currency value;
};

struct CashEntry {
  Date date;
  Currency value;
};

// Commitments, liquidations and payments on a run of allocations, made up by the writer
// allocation by allocation: a large city hall's execution does not fit in memory as rows.
struct BulkExecution {
  int firstFicha = 0;
  int allocations = 0;  // 0: none
  int commitmentsPerAllocation = 0;
  std::uint64_t seed = 0;
};

// One database's registers and movements.
struct Books {
  Company owner;
  std::string execution = "E";  // PARAMORC.EXECUCAO
  std::string clientName;
  std::string head;  // PREN
  std::vector<Company> companies;
  std::vector<Unit> units;
  std::vector<BankAccount> accounts;
  std::vector<std::string> suppliers;  // DESFOR.NOME by CODIF - 1
  std::vector<ExtraRegister> extraRegisters;
  std::vector<Allocation> allocations;
  std::vector<Commitment> commitments;
  std::vector<Liquidation> liquidations;
  std::vector<Payment> payments;
  std::vector<Decree> decrees;
  std::vector<Amendment> amendments;
  std::vector<RevenueAllocation> revenueAllocations;
  std::vector<RevenueEntry> revenues;
  std::vector<ChartAccount> chart;
  std::vector<Posting> journal;
  std::vector<CashEntry> cashBook;
  BulkExecution bulk;
};

// An entity (a city council) with a year of budget execution, and the city hall that
// incorporates it, in one municipality and fiscal year; further entities (agencies, funds) each
// with a year of their own, held by the same city hall.
struct Scenario {
  ScenarioOptions options;
  Variety variety;
  std::string state = "SP";
  std::string city = "VALE VERDE";
  Books entity;
  Books cityHall;
  std::vector<Books> furtherEntities;
};

inline constexpr int kMaxEntities = 5;

// The city hall's supplier standing for an entity (DESFOR.CODIF), 0 when it has none.
int cityHallSupplierOf(const Scenario& scenario, const Books& entity);

// The whole scenario, deterministic from the options' seed.
Scenario describeScenario(const ScenarioOptions& options);

}  // namespace incorpora::scenario
