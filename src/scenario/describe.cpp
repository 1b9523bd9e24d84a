/*
 * Builds the whole scenario in memory: the council's books, the city hall that holds them,
 * optional breakage, an optional large own execution for the city hall, further entities and city
 * hall variations. describeEntityBooks fills one entity's Books step by step, and describeCityHall
 * then copies or mirrors the entity's registers into the city hall's Books. A single Random seeded
 * with options.seed passes through the steps in a fixed order, so inserting or reordering a draw
 * changes every later value. Some steps derive a Random of their own from the seed or from one
 * draw.
 */
#include <cstdio>
#include <map>

#include "scenario/calendar.h"
#include "scenario/describe_parts.h"

namespace incorpora::scenario {
namespace {

const char* const kElements[] = {"3.1.90.11.00", "3.1.90.13.00", "3.3.90.14.00", "3.3.90.30.00",
                                 "3.3.90.36.00", "3.3.90.39.00", "4.4.90.52.00"};
// Must equal the number of entries in kElements, since indices are taken modulo it.
constexpr int kElementCount = 7;

// One extra-budget retention: balco and balcoTce name its register accounts, unit is appended to
// the owner's extraOrgan, and code is its revenue code.
struct ExtraItem {
  const char* balco;
  const char* balcoTce;
  const char* name;
  const char* unit;  // after the entity's extra-budget organ
  const char* code;
};
// Retentions kept from payments. The city hall already has the first two for the entity.
const ExtraItem kExtraItems[] = {
    {"218810", "218810101", "INSS RETIDO", "01", "9999.00.0.0.01"},
    {"218820", "218820101", "IRRF RETIDO", "02", "9999.00.0.0.02"},
    {"218830", "218830101", "CONSIGNACOES DIVERSAS", "03", "9999.00.0.0.03"},
};
// Index of the third item, the one the city hall may lack; see extraItemAtCityHall.
constexpr int kExtraItemsAtCityHall = 2;
// Owner code 2; the empty names are filled in with the city's name in describeScenario.
const EntityProfile kCouncil = {.owner = {2, "", "2"},
                                .clientName = "",
                                .head = "JOSÉ DA SILVA",
                                .organ = "0101",
                                .extraOrgan = "9900",
                                .firstDecree = 101,
                                .mainUnit = "CÂMARA MUNICIPAL",
                                .sectors = "DA CÂMARA",
                                .shortName = "CÂMARA"};

struct RevenueCode {
  const char* code;
  const char* name;
};
const RevenueCode kRevenueCodes[] = {
    {"1321.00.1.1.01", "REMUNERACAO DE DEPOSITOS BANCARIOS"},
    {"1922.99.0.1.00", "OUTRAS RESTITUICOES"},
    {"1999.99.0.1.00", "OUTRAS RECEITAS"},
    {"1723.01.0.1.00", "TRANSFERENCIAS DO MUNICIPIO"},
};

// The last two entries carry a third field set to true; describeCityHall copies all but the last
// two, so those must stay at the end.
const ChartAccount kChart[] = {
    {"111110100", "CAIXA"},
    {"111110200", "BANCOS CONTA MOVIMENTO"},
    {"211110101", "PESSOAL A PAGAR"},
    {"213110100", "FORNECEDORES A PAGAR"},
    {"311110100", "REMUNERACAO DO PESSOAL"},
    {"332310100", "SERVICOS DE TERCEIROS"},
    {"622130100", "CREDITO EMPENHADO A LIQUIDAR"},
    {"622130300", "CREDITO EMPENHADO LIQUIDADO A PAGAR"},
    {"622130400", "CREDITO EMPENHADO PAGO"},
    {"111110299", "BANCO DA CAMARA - CONTA VINCULADA", true},
    {"332319901", "OUTROS SERVICOS DA CAMARA", true},
};

std::string programme(int index) {
  char text[32];
  // Index 0 gives 01.031.0001.2001, and index 12 gives 01.031.0002.2013.
  std::snprintf(text, sizeof text, "01.031.%04d.%04d", 1 + index / 10, 2001 + index);
  return text;
}

// Whole amounts from 10,000.00 to 500,000.00, because the draw is multiplied by 100 cents.
Currency budgetAmount(Random& random) { return cents(random.between(10'000, 500'000) * 100); }

void describeEntityRegisters(Books& entity, const EntityProfile& profile, const Sizes& sizes) {
  entity.owner = profile.owner;
  entity.clientName = profile.clientName;
  entity.head = profile.head;
  entity.companies = {entity.owner};
  // The first sizes.units entries are the budget units that describeAllocations cycles through;
  // the extra-budget units come after them.
  entity.units.push_back({profile.organ + "00", profile.mainUnit});
  for (int i = 1; i < sizes.units; ++i) {
    char unit[16];
    // With organ 0101 the sectors become 010101, 010102 and so on.
    std::snprintf(unit, sizeof unit, "%02d", i);
    entity.units.push_back(
        {profile.organ + unit, "SETOR " + std::to_string(i) + " " + profile.sectors});
  }
  // Under the extra organ, 00 is for carried-over allocations, followed by one unit per retention,
  // such as 990001 for the council's first.
  entity.units.push_back({profile.extraOrgan + "00", "RESTOS A PAGAR"});
  for (const ExtraItem& item : kExtraItems) {
    entity.units.push_back({profile.extraOrgan + item.unit, item.name});
  }
  entity.accounts.push_back(
      {"1234-5", entity.owner.code, profile.shortName + " - MOVIMENTO", "111112", 1, 0});
  for (int i = 1; i <= sizes.suppliers; ++i) {
    // Supplier 1 is the catch-all one; the rest are numbered from 2.
    entity.suppliers.push_back(i == 1 ? "DIVERSOS" : "FORNECEDOR " + std::to_string(i));
  }
  for (const ChartAccount& account : kChart) entity.chart.push_back(account);
}

// Budget allocations: distinct unit, programme and category, except every tenth one, which
// repeats the previous one's with another source and budget (the search by several
// characteristics is then needed at the city hall).
void describeAllocations(Books& entity, const Sizes& sizes, const EntityProfile& profile,
                         Random& random) {
  const std::string& extraOrgan = profile.extraOrgan;
  const int units = sizes.units;
  for (int i = 0; i < sizes.allocations; ++i) {
    Allocation allocation;
    allocation.ficha = i + 1;
    allocation.company = entity.owner.code;
    // i % 10 == 5 never holds before i = 5, so back() always has an allocation to copy.
    bool repeat = i % 10 == 5;
    if (repeat) {
      // The copy keeps the previous allocation's unit, programme and category; only ficha, source
      // codes and budget change.
      allocation = entity.allocations.back();
      allocation.ficha = i + 1;
      allocation.foncodigo = "120";
      allocation.vincodigo = "001";
    } else {
      // k spreads the other allocations with the unit changing fastest, then the element, then the
      // programme. With 3 units, k = 4 gives unit 1, kElements[1] and programme(0).
      int k = i - i / 10;
      allocation.codlo = entity.units[k % units].codlo;
      allocation.catec = kElements[(k / units) % kElementCount];
      allocation.cfpro = programme(k / units / kElementCount);
    }
    allocation.budget = budgetAmount(random);
    entity.allocations.push_back(allocation);
  }
  // Two carried-over allocations, 8001 processed and 8003 not, each with an extra register of the
  // same number.
  int extraNumber = 8001;
  for (const char* processed : {"S", "N"}) {
    entity.extraRegisters.push_back({extraNumber, entity.owner.code, "321101", "",
                                     processed == std::string("S")
                                         ? "RESTOS A PAGAR PROCESSADO"
                                         : "RESTOS A PAGAR NAO PROCESSADO"});
    Allocation carried;
    carried.ficha = extraNumber;
    carried.company = entity.owner.code;
    carried.codlo = extraOrgan + "00";
    carried.balco = "321101";
    carried.extra = true;
    carried.processed = processed;
    carried.extraRegister = extraNumber;
    entity.allocations.push_back(carried);
    extraNumber += 2;
  }
  // Each retention takes two numbers: its register and revenue allocation at 9001, 9003 and 9005,
  // and its expense allocation just after, linked back through extraRegister.
  int ficha = 9001;
  for (const ExtraItem& item : kExtraItems) {
    entity.extraRegisters.push_back(
        {ficha, entity.owner.code, item.balco, item.balcoTce, item.name});
    entity.revenueAllocations.push_back({ficha, entity.owner.code, item.code, item.name, true,
                                         item.balco, item.balcoTce, ficha, Currency()});
    Allocation extra;
    extra.ficha = ficha + 1;
    extra.company = entity.owner.code;
    extra.codlo = extraOrgan + item.unit;
    extra.balco = item.balco;
    extra.balcoTce = item.balcoTce;
    extra.extra = true;
    extra.extraRegister = ficha;
    entity.allocations.push_back(extra);
    ficha += 2;
  }
}

// Decrees of kinds 1 (supplement), 2 and 3 (reductions) and 8 (transfer), each taking at most
// 5% from an allocation that has not given 20% of its budget yet.
void describeAmendments(Books& entity, const Sizes& sizes, int firstDecree, int year,
                        Random& random) {
  // The pointers stay valid because nothing is added to entity.allocations in this function.
  std::vector<const Allocation*> budget;
  for (const Allocation& a : entity.allocations) {
    if (!a.extra) budget.push_back(&a);
  }
  std::map<int, std::int64_t> given;
  int line = 1;
  for (int d = 0; d < sizes.decrees; ++d) {
    // Every decree with d % 4 == 2 is of type T, matching the kind-8 pair in kinds.
    Decree decree{d + 1, firstDecree + d, d % 4 == 2 ? "T" : "S", randomDay(random, year),
                  "LEI " + std::to_string(1000 + d)};
    entity.decrees.push_back(decree);
    const std::int64_t count = budget.size();
    const std::int64_t toIndex = random.between(0, count - 1);
    const Allocation& to = *budget[toIndex];
    // Adding between 1 and count - 1 before the modulo keeps from apart from to whenever there are
    // at least two budget allocations.
    const Allocation* from = budget[(toIndex + random.between(1, count - 1)) % count];
    // A share of 1% to 5% in cents: a 100,000.00 budget (10,000,000 cents) drawn at 3% gives
    // 300,000 cents, which is 3,000.00.
    std::int64_t value = from->budget.toScaled(2) * random.between(1, 5) / 100;
    // The cap is a fifth of the giver's budget across all decrees. A draw that would exceed it
    // becomes 0, and the decree becomes a lone supplement.
    if (given[from->ficha] + value > from->budget.toScaled(2) / 5) value = 0;
    given[from->ficha] += value;
    // For each d % 4, the pair of kinds added and taken: 3 and 2 are reductions, 8 is a transfer,
    // and 0 means no reduction.
    int kinds[4][2] = {{1, 3}, {1, 2}, {8, 8}, {1, 0}};
    auto [plus, minus] = std::pair(kinds[d % 4][0], kinds[d % 4][1]);
    if (value == 0 || minus == 0) {
      entity.amendments.push_back(
          {line++, decree.key, to.ficha, decree.date, plus, cents(to.budget.toScaled(2) / 50)});
      continue;
    }
    entity.amendments.push_back({line++, decree.key, to.ficha, decree.date, plus, cents(value)});
    entity.amendments.push_back(
        {line++, decree.key, from->ficha, decree.date, minus, cents(-value)});
  }
}

// Revenue of every code in every month, except the second code (February only) and the third
// (May and September only).
void describeRevenue(Books& entity, const Sizes& sizes, int year, Random& random) {
  int ficha = 1;
  std::vector<int> fichas;
  for (const RevenueCode& code : kRevenueCodes) {
    entity.revenueAllocations.push_back({ficha, entity.owner.code, code.code, code.name, false, "",
                                         "", 0, cents(random.between(1'000, 90'000) * 100)});
    fichas.push_back(ficha++);
  }
  for (int month = 1; month <= 12; ++month) {
    for (std::size_t c = 0; c < fichas.size(); ++c) {
      if (c == 1 && month != 2) continue;
      if (c == 2 && month != 5 && month != 9) continue;
      // revenuesPerMonth entries per kept code and month, each from 1.00 to 9,000.00, on a day
      // from 1 to 28.
      for (int i = 0; i < sizes.revenuesPerMonth; ++i) {
        entity.revenues.push_back({fichas[c],
                                   Date{year, month, static_cast<int>(random.between(1, 28))},
                                   cents(random.between(100, 900'000))});
      }
    }
  }
}

void describeJournalAndCash(Books& books, int postingsPerMonth, int year, Random& random) {
  int entry = 1;
  for (int month = 1; month <= 12; ++month) {
    for (int i = 0; i < postingsPerMonth; ++i, ++entry) {
      // Debit and credit are drawn independently and may be the same account; the chart must not
      // be empty.
      const ChartAccount& debit = books.chart[random.between(0, books.chart.size() - 1)];
      const ChartAccount& credit = books.chart[random.between(0, books.chart.size() - 1)];
      Date date = randomDay(random, year, month, month);
      Currency value = cents(random.between(100, 5'000'000));
      // Both lines share the entry number and value, so each entry balances.
      books.journal.push_back({date, entry, debit.balco, debit.title, "D", value});
      books.journal.push_back({date, entry, credit.balco, credit.title, "C", value});
    }
    // Two cash book entries each month, on the 5th and the 25th.
    books.cashBook.push_back({Date{year, month, 5}, cents(random.between(100, 900'000))});
    books.cashBook.push_back({Date{year, month, 25}, cents(random.between(100, 900'000))});
  }
}

// With the city council alone the city hall lacks one of its extra-budget items, which the run
// creates under the next 9999 revenue code: the one the council's files carry. With several
// entities that code can be right for one of them at most, so the city hall holds every item.
bool extraItemAtCityHall(const Scenario& scenario, const std::string& balco) {
  // With one entity this is false only for balco 218830.
  return scenario.options.entities > 1 || balco != kExtraItems[kExtraItemsAtCityHall].balco;
}

bool extraUnitAtCityHall(const Scenario& scenario, const std::string& codlo) {
  // With one entity this excludes only the council's unit 990003.
  return scenario.options.entities > 1 ||
         codlo != kCouncil.extraOrgan + kExtraItems[kExtraItemsAtCityHall].unit;
}

Allocation mirrored(const Allocation& entity, int ficha) {
  Allocation allocation = entity;
  allocation.ficha = ficha;
  return allocation;
}

// The city hall holding the entity: its allocations mirrored (budget ones under new numbers),
// its revenue allocations, the incorporation supplier and current account, two of the three
// extra-budget items, the carried-over allocations, and decrees typed at the city hall.
void describeCityHall(Scenario& scenario, Random& random) {
  Books& city = scenario.cityHall;
  const Books& entity = scenario.entity;
  city.owner = {1, "PREFEITURA MUNICIPAL DE " + scenario.city, "1"};
  city.clientName = "PREFEITURA MUNICIPAL DE " + scenario.city;
  city.head = "MARIA DE SOUZA";
  city.companies = {city.owner, entity.owner};
  city.units = {{"020100", "GABINETE DO PREFEITO"}, {"020200", "SECRETARIA DE ADMINISTRAÇÃO"}};
  for (const Unit& unit : entity.units) {
    if (extraUnitAtCityHall(scenario, unit.codlo)) {
      city.units.push_back(unit);
    }
  }
  city.accounts.push_back({"1001-0", 1, "PREFEITURA - MOVIMENTO", "111111", 3, 0});
  city.accounts.push_back({"5001-7", 2, "CÂMARA - INCORPORAÇÃO", "111112", 1, 2});
  // The council's client name is the first supplier here, so cityHallSupplierOf gives it 1.
  city.suppliers = {"CÂMARA MUNICIPAL DE " + scenario.city, "FORNECEDOR DA PREFEITURA"};
  city.chart.assign(std::begin(kChart), std::end(kChart) - 2);

  // Three own allocations, fichas 1 to 3, alternating between the two own units and taking
  // kElements[3] to kElements[5].
  for (int i = 0; i < 3; ++i) {
    Allocation own;
    own.ficha = i + 1;
    own.company = 1;
    own.codlo = city.units[i % 2].codlo;
    own.cfpro = "04.122.0001.2001";
    own.catec = kElements[i + 3];
    own.budget = budgetAmount(random);
    city.allocations.push_back(own);
  }
  for (const Allocation& allocation : entity.allocations) {
    if (!allocation.extra) {
      // Budget allocations move to 1000 plus their number, so 7 becomes 1007; extra allocations
      // keep the entity's number.
      city.allocations.push_back(mirrored(allocation, 1000 + allocation.ficha));
    } else if (extraUnitAtCityHall(scenario, allocation.codlo)) {
      city.allocations.push_back(allocation);
    }
  }
  // Beside the first allocation's, one at the level of a commitment's full category.
  Allocation detailed = mirrored(entity.allocations.front(), 6001);
  // Keeps the first ten characters and ends in 01, so 3.1.90.11.00 becomes 3.1.90.11.01.
  detailed.catec = detailed.catec.substr(0, 10) + "01";
  city.allocations.push_back(detailed);
  for (const ExtraRegister& reg : entity.extraRegisters) {
    if (extraItemAtCityHall(scenario, reg.balco)) city.extraRegisters.push_back(reg);
  }
  int ficha = 1;
  for (const RevenueAllocation& revenue : entity.revenueAllocations) {
    if (revenue.extra) {
      if (extraItemAtCityHall(scenario, revenue.balco)) {
        city.revenueAllocations.push_back(revenue);
      }
      continue;
    }
    // Revenue code 1723 is left out of the city hall.
    if (revenue.code.starts_with("1723")) continue;
    RevenueAllocation own = revenue;
    own.ficha = ficha;
    own.company = 1;
    city.revenueAllocations.push_back(own);
    RevenueAllocation forEntity = revenue;
    // Each other code is held twice: as the city hall's own, starting at 1, and for the entity at
    // 100 more, so the first code sits at 1 and 101.
    forEntity.ficha = 100 + ficha++;
    city.revenueAllocations.push_back(forEntity);
  }

  // The entity's first decree already typed at the city hall with its supplement, and its
  // fourth with an amendment of kind 8, so that a supplement goes to a companion decree.
  city.decrees.push_back({1, 1, "S", Date{scenario.options.year, 1, 15}, "LEI 900"});
  city.amendments.push_back({1, 1, 1, Date{scenario.options.year, 1, 15}, 1,
                             cents(city.allocations[0].budget.toScaled(2) / 10)});
  int key = 2;
  int line = 2;
  // Entity decrees 0 and 3 become city hall decrees 2 and 3. Each takes its first kind-1
  // amendment, moved to the mirrored allocation, as kind 1 for decree 0 and kind 8 for decree 3.
  for (int index : {0, 3}) {
    // With fewer decrees, the later copy is skipped.
    if (index >= static_cast<int>(entity.decrees.size())) break;
    Decree typed = entity.decrees[index];
    typed.key = key++;
    city.decrees.push_back(typed);
    for (const Amendment& entry : entity.amendments) {
      if (entry.decree != entity.decrees[index].key || entry.kind != 1) continue;
      int kind = index == 0 ? 1 : 8;
      city.amendments.push_back(
          {line++, typed.key, 1000 + entry.ficha, entry.date, kind, entry.value});
      break;
    }
  }
}

// A large city hall's own execution: allocations of its own units, programmes and elements,
// whose commitments the writer makes up (BulkExecution).
void describeOwnExecution(Scenario& scenario) {
  const bool tenTimes = scenario.options.cityHall == CityHallSize::TenTimesLarge;
  const int allocations = tenTimes ? 10'000 : 1'000;
  constexpr int kUnits = 20;
  Books& city = scenario.cityHall;
  // A stream of its own derived from the seed, so the main Random's draws are left untouched.
  Random random(scenario.options.seed ^ 0x5eed0c17'4a11ULL);
  for (int i = 0; i < kUnits; ++i) {
    char codlo[16];
    // i = 0 gives 020300, and i = 19 gives 022200.
    std::snprintf(codlo, sizeof codlo, "02%02d00", 3 + i);
    city.units.push_back({codlo, "SECRETARIA " + std::to_string(3 + i)});
  }
  constexpr int kFirstFicha = 100'001;
  for (int i = 0; i < allocations; ++i) {
    Allocation own;
    own.ficha = kFirstFicha + i;
    own.company = city.owner.code;
    // The last kUnits entries are the ones just added.
    own.codlo = city.units[city.units.size() - kUnits + i % kUnits].codlo;
    own.catec = kElements[(i / kUnits) % kElementCount];
    char cfpro[32];
    // The programme's last number, 2001 + i / 140, changes once units and elements have both
    // cycled; the first number rises every 1,000 allocations.
    std::snprintf(cfpro, sizeof cfpro, "04.122.%04d.%04d", 1 + i / 1000,
                  2001 + i / (kUnits * kElementCount));
    own.cfpro = cfpro;
    own.budget = budgetAmount(random);
    city.allocations.push_back(own);
  }
  city.bulk = {kFirstFicha, allocations, 150, random.next()};
}

}  // namespace

void describeEntityBooks(Books& entity, const EntityProfile& profile, const Sizes& sizes,
                         const Variety& variety, int year, Random& random) {
  describeEntityRegisters(entity, profile, sizes);
  describeAllocations(entity, sizes, profile, random);
  describeAmendments(entity, sizes, profile.firstDecree, year, random);
  describeRevenue(entity, sizes, year, random);
  describeBudgetExecution(entity, sizes, year, random);
  describeCarriedOver(entity, sizes, year, random);
  describeExtraBudget(entity, year, random);
  describeJournalAndCash(entity, sizes.postingsPerMonth, year, random);
  // A default Variety leaves the books as described.
  if (variety == Variety{}) return;
  // Draws of their own, so that the plain city takes none.
  Random varied(random.next());
  varyEntityBooks(entity, variety, year, varied);
}

Scenario describeScenario(const ScenarioOptions& options) {
  Scenario scenario;
  scenario.options = options;
  // The variety is drawn from the seed only when the options give none.
  scenario.variety = options.variety.value_or(drawVariety(options.seed));
  Random random(options.seed);
  Sizes sizes = sizesOf(options.size);
  EntityProfile council = kCouncil;
  council.owner.name = "CAMARA MUNICIPAL DE " + scenario.city;
  council.clientName = "CÂMARA MUNICIPAL DE " + scenario.city;
  describeEntityBooks(scenario.entity, council, sizes, scenario.variety, options.year, random);
  describeCityHall(scenario, random);
  // Runs after describeCityHall, which fills the city hall's chart that the journal draws from.
  describeJournalAndCash(scenario.cityHall, 2, options.year, random);
  // Runs after the city hall has taken its copies, so what it changes in the entity does not reach
  // them.
  describeBreakage(scenario.entity, options.breakage, options.year);
  if (options.cityHall != CityHallSize::Few) describeOwnExecution(scenario);
  // Further entities are appended to the city hall after the council's registers.
  describeFurtherEntities(scenario);
  varyCityHall(scenario);
  return scenario;
}

}  // namespace incorpora::scenario
