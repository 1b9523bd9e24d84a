/*
 * Adds the entities beyond the council. Each one gets a profile from kFurtherEntities, smaller
 * sizes and a Random of its own, and describeEntityBooks describes it the same way as the council.
 * Its allocation numbers are then shifted by 10,000 times its index, holdAtCityHall places it at
 * the city hall, and it is stored in furtherEntities. cityHallSupplierOf maps any entity to its
 * supplier number at the city hall by client name.
 */
#include <algorithm>
#include <stdexcept>

#include "scenario/describe_parts.h"

namespace incorpora::scenario {
namespace {

struct FurtherEntity {
  int company;
  const char* name;  // TABEMPRESA.NOME, before the city's name
  const char* type;  // TABEMPRESA.TIPO: "3" agency, "4" fund
  const char* clientName;
  const char* head;
  const char* organ;
  const char* extraOrgan;
  int firstDecree;
  const char* mainUnit;
  const char* sectors;
  const char* shortName;
};
// Entry index - 1 serves entity index, so company codes run from 3 upward, after the city hall's 1
// and the council's 2.
const FurtherEntity kFurtherEntities[] = {
    {3, "SERVICO AUTONOMO DE AGUA E ESGOTO DE ", "3", "SERVIÇO AUTÔNOMO DE ÁGUA E ESGOTO DE ",
     "ANTÔNIO PEREIRA", "0251", "9951", 201, "SAAE", "DO SAAE", "SAAE"},
    {4, "FUNDO MUNICIPAL DE SAUDE DE ", "4", "FUNDO MUNICIPAL DE SAÚDE DE ", "ANA OLIVEIRA", "0252",
     "9952", 301, "FUNDO DE SAÚDE", "DO FUNDO DE SAÚDE", "FMS"},
    {5, "INSTITUTO DE PREVIDENCIA DE ", "3", "INSTITUTO DE PREVIDÊNCIA DE ", "CARLOS SANTOS",
     "0253", "9953", 401, "INSTITUTO DE PREVIDÊNCIA", "DO INSTITUTO", "IPREV"},
    {6, "FUNDO MUNICIPAL DE ASSISTENCIA SOCIAL DE ", "4",
     "FUNDO MUNICIPAL DE ASSISTÊNCIA SOCIAL DE ", "LÚCIA FERREIRA", "0254", "9954", 501,
     "FUNDO DE ASSISTÊNCIA SOCIAL", "DO FUNDO SOCIAL", "FMAS"},
};

EntityProfile profileOf(const FurtherEntity& e, const std::string& city) {
  return {{e.company, e.name + city, e.type},
          e.clientName + city,
          e.head,
          e.organ,
          e.extraOrgan,
          e.firstDecree,
          e.mainUnit,
          e.sectors,
          e.shortName};
}

// Each further entity smaller than the one before it.
Sizes sizesOfFurther(ScenarioSize size, int index) {
  Sizes sizes = sizesOf(size);
  // Index 1 keeps five sixths and index 4 two sixths, so 60 allocations become 50 and 20, never
  // fewer than 3.
  sizes.allocations = std::max(3, sizes.allocations * (6 - index) / 6);
  sizes.commitmentsPerAllocation = std::max(1, sizes.commitmentsPerAllocation * (6 - index) / 6);
  return sizes;
}

// Allocation numbers of their own, so that those the city hall holds as the entity's own
// (extra-budget and carried-over ones) stay apart from every other entity's.
void shiftFichas(Books& books, int offset) {
  // Zero stands for no extra register and stays zero.
  auto shifted = [offset](int key) { return key == 0 ? 0 : key + offset; };
  for (Allocation& a : books.allocations) {
    // With offset 10,000, allocation 1 becomes 10001, which holdAtCityHall then holds as 11001.
    a.ficha += offset;
    a.extraRegister = shifted(a.extraRegister);
  }
  for (ExtraRegister& reg : books.extraRegisters) reg.number += offset;
  for (RevenueAllocation& r : books.revenueAllocations) {
    r.ficha += offset;
    r.extraRegister = shifted(r.extraRegister);
  }
  for (Commitment& c : books.commitments) c.ficha += offset;
  for (Amendment& a : books.amendments) a.ficha += offset;
  for (RevenueEntry& r : books.revenues) r.ficha += offset;
}

// The city hall holding one entity: its company, units, budget allocations mirrored under new
// numbers, its extra-budget and carried-over allocations, its revenue allocations, a supplier
// standing for it and a current account for its incorporation.
void holdAtCityHall(Books& city, const Books& entity, const EntityProfile& profile) {
  const int company = entity.owner.code;
  city.companies.push_back(entity.owner);
  for (const Unit& unit : entity.units) city.units.push_back(unit);
  // Company 3, for example, gets account 5003-0.
  city.accounts.push_back({"500" + std::to_string(company) + "-0", company,
                           profile.shortName + " - INCORPORAÇÃO", "111112", 10 + company, 0});
  // Listing its client name as a supplier lets cityHallSupplierOf find it.
  city.suppliers.push_back(entity.clientName);
  for (Allocation allocation : entity.allocations) {
    if (!allocation.extra) {
      allocation.ficha += 1000;
      city.allocations.push_back(allocation);
    } else {
      city.allocations.push_back(allocation);
    }
  }
  for (const ExtraRegister& reg : entity.extraRegisters) city.extraRegisters.push_back(reg);
  // Extra revenue allocations keep their numbers, code 1723 is left out, and the rest move up by
  // 100.
  for (RevenueAllocation revenue : entity.revenueAllocations) {
    if (revenue.extra) {
      city.revenueAllocations.push_back(revenue);
    } else if (!revenue.code.starts_with("1723")) {
      revenue.ficha += 100;
      city.revenueAllocations.push_back(revenue);
    }
  }
}

}  // namespace

void describeFurtherEntities(Scenario& scenario) {
  const ScenarioOptions& options = scenario.options;
  // Checked before any entity is added, so an out-of-range count leaves the scenario unchanged.
  if (options.entities < 1 || options.entities > kMaxEntities)
    throw std::invalid_argument("número de entidades fora de 1 a " + std::to_string(kMaxEntities));
  for (int index = 1; index < options.entities; ++index) {
    const EntityProfile profile = profileOf(kFurtherEntities[index - 1], scenario.city);
    // A distinct seed per index, so one entity's draws do not depend on those of the entities
    // before it.
    Random random(options.seed ^ (0x9e3779b97f4a7c15ULL * index));
    Books entity;
    describeEntityBooks(entity, profile, sizesOfFurther(options.size, index), scenario.variety,
                        options.year, random);
    // Shifted before holdAtCityHall copies the books, so the city hall sees the shifted numbers.
    shiftFichas(entity, 10'000 * index);
    holdAtCityHall(scenario.cityHall, entity, profile);
    scenario.furtherEntities.push_back(std::move(entity));
  }
}

int cityHallSupplierOf(const Scenario& scenario, const Books& entity) {
  const auto& suppliers = scenario.cityHall.suppliers;
  auto found = std::find(suppliers.begin(), suppliers.end(), entity.clientName);
  // The 1-based position in the city hall's suppliers, or 0 when the client name is absent; a
  // duplicated name resolves to its first position.
  return found == suppliers.end() ? 0 : static_cast<int>(found - suppliers.begin()) + 1;
}

}  // namespace incorpora::scenario
