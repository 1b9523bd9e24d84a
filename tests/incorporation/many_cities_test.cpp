#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scenario/correction.h"
#include "scenario/scenario.h"
#include "support/books_dump.h"
#include "support/oracles.h"
#include "support/process.h"
#include "support/test_database.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;

// Seeds from 2 on, each kept when it draws something the ones before it did not, until every
// draw is taken: a few cities that together hold every variety.
std::vector<std::uint64_t> coveringSeeds() {
  std::vector<std::uint64_t> seeds;
  std::vector<bool> covered(11, false);
  for (std::uint64_t seed = 2; seed < 1000; ++seed) {
    const scenario::Variety v = scenario::drawVariety(seed);
    const bool draws[] = {
        v.cityHallExecution == "M", v.everyAmendmentKind, v.decreeNumbersTaken, v.ownExtraCodes,
        v.twinsAtCityHall,          v.reversals,          v.carriedOverReturns, v.quietMonth != 0,
        v.correctsJanuary,          v.classifiedExtras,   v.unmarkedCarriedOver};
    bool adds = false;
    for (std::size_t i = 0; i < covered.size(); ++i) {
      adds = adds || (draws[i] && !covered[i]);
      covered[i] = covered[i] || draws[i];
    }
    if (adds) seeds.push_back(seed);
    if (std::find(covered.begin(), covered.end(), false) == covered.end()) break;
  }
  return seeds;
}

// INCORPORA_SEEDS ("FIRST-LAST" or one seed) replaces the covering seeds, for the soak.
std::vector<std::uint64_t> roadSeeds() {
  const char* asked = std::getenv("INCORPORA_SEEDS");
  if (!asked || !*asked) return coveringSeeds();
  std::string text = asked;
  std::size_t dash = text.find('-');
  std::uint64_t first = std::stoull(text.substr(0, dash));
  std::uint64_t last = dash == std::string::npos ? first : std::stoull(text.substr(dash + 1));
  std::vector<std::uint64_t> seeds;
  for (std::uint64_t seed = first; seed <= last; ++seed) seeds.push_back(seed);
  return seeds;
}

int roadEntities() {
  const char* asked = std::getenv("INCORPORA_ENTITIES");
  return asked && *asked ? std::atoi(asked) : 2;
}

// The city's year, drawn from its seed: 2018, 2019, or the leap 2020.
int yearOf(std::uint64_t seed) { return 2018 + static_cast<int>(seed % 3); }

// The month the city hall undoes and books again, drawn from the seed: 2 to 12.
int undoneMonthOf(std::uint64_t seed) { return 2 + static_cast<int>(seed / 3 % 11); }

struct Entity {
  int company;
  fs::path home;
  fs::path files;
};

// A city drawn from its seed, built by the demo at the smallest size, taken through its year
// month by month through the command line: every entity generates the month and the city hall
// incorporates it, then the oracles are computed, the run's verdict and the verification's are
// held against them, and the month run again must change nothing. An entity that corrects
// January sends it again before February, and the city hall runs January again from it. One
// month, drawn from the seed, the city hall undoes and books again.
// A fault is one line "FALHA semente S, entidade E, mês M: ...".
class ManyCities : public ::testing::TestWithParam<std::uint64_t> {
 protected:
  void SetUp() override {
    demo = scratchDir() / ("cidade-" + std::to_string(GetParam()));
    fs::remove_all(demo);
    ProcessResult made =
        runProcess({INCORPORA_CLI, "demo", demo.string(), "--tamanho", "minimo", "--semente",
                    std::to_string(GetParam()), "--entidades", std::to_string(roadEntities()),
                    "--ano", std::to_string(year)});
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    for (int i = 0; i < roadEntities(); ++i) {
      const std::string suffix = i == 0 ? "" : "-" + std::to_string(i + 2);
      entities.push_back({i + 2, demo / ("entidade" + suffix), demo / ("road" + suffix)});
      fs::create_directories(entities.back().files);
    }
  }

  ProcessResult at(const fs::path& home, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {INCORPORA_CLI, "--home", home.string()});
    return runProcess(arguments);
  }
  // Embedded databases are opened by one process at a time: the test holds none while the
  // commands run.
  std::unique_ptr<db::Connection> books(const fs::path& home) const {
    const std::string y = std::to_string(year);
    return std::make_unique<db::Connection>(clientLibrary(),
                                            embedded(home / ("ARQ" + y) / ("VELU" + y + ".FDB")));
  }

  void fault(const Entity& e, int month, const std::string& what) {
    ADD_FAILURE() << "FALHA semente " << GetParam() << ", entidade " << e.company << ", mês "
                  << month << ": " << what;
  }

  bool generate(const Entity& e, int month) {
    ProcessResult made =
        at(e.home, {"--sim", "gerar", "--mes", std::to_string(month), "--destino",
                    e.files.string() + "/", "--relatorios", (demo / "relatorios").string()});
    if (made.status != 0)
      fault(e, month,
            "gerar terminou com " + std::to_string(made.status) + "\n" + made.out + made.err);
    return made.status == 0;
  }

  ProcessResult incorporate(const Entity& e, int month) {
    return at(cityHall(), {"--sim", "incorporar", "--pasta", e.files.string() + "/", "--mes",
                           std::to_string(month), "--relatorios", (demo / "relatorios").string()});
  }

  // Runs the month and holds its verdict, the verification's and a re-run against the oracles.
  void incorporateAndJudge(const Entity& e, int month) {
    ProcessResult done = incorporate(e, month);
    oracles::Differences found =
        oracles::atMonthEnd(*books(cityHall()), *books(e.home), {e.company, e.files, year}, month);
    if (!found.empty())
      fault(e, month,
            std::string(done.status == 0 ? "falsa paz: incorporar terminou com 0, e " : "") +
                "os livros diferem dos arquivos:" + oracles::listed(found));
    else if (done.status != 0)
      fault(
          e, month,
          "falso alarme: incorporar terminou com " + std::to_string(done.status) + "\n" + done.out);
    ProcessResult verified = at(cityHall(), {"verificar", "--pasta", e.files.string() + "/",
                                             "--mes", std::to_string(month)});
    if (verified.status != done.status)
      fault(e, month,
            "verificar terminou com " + std::to_string(verified.status) + ", incorporar com " +
                std::to_string(done.status) + "\n" + verified.out);
    const BooksDump booked = dumpBooks(*books(cityHall()));
    ProcessResult again = incorporate(e, month);
    std::string changed = dumpDifferences(booked, dumpBooks(*books(cityHall())));
    if (again.status != done.status || !changed.empty())
      fault(e, month,
            "a reincorporação mudou os livros (terminou com " + std::to_string(again.status) +
                "):\n" + changed);
  }

  // The month undone: the undo says it succeeded and leaves nothing of the month; booked again,
  // the month is judged as the first time.
  void undoAndBookAgain(const Entity& e, int month) {
    ProcessResult undone = at(cityHall(), {"--sim", "desincorporar", "--pasta",
                                           e.files.string() + "/", "--mes", std::to_string(month)});
    if (undone.status != 0 ||
        undone.out.find("Desincorporação efetuada com sucesso!") == std::string::npos)
      fault(e, month,
            "desincorporar terminou com " + std::to_string(undone.status) + "\n" + undone.out +
                undone.err);
    oracles::Differences left =
        oracles::monthUndone(*books(cityHall()), {e.company, e.files, year}, month);
    if (!left.empty()) fault(e, month, "o mês desfeito deixou:" + oracles::listed(left));
    incorporateAndJudge(e, month);
  }

  fs::path cityHall() const { return demo / "prefeitura"; }

  const int year = yearOf(GetParam());
  fs::path demo;
  std::vector<Entity> entities;
};

TEST_P(ManyCities, EveryMonthOfEveryEntityAgreesWithItsOracles) {
  const scenario::Variety variety = scenario::drawVariety(GetParam());
  for (int month = 1; month <= 12; ++month) {
    for (const Entity& e : entities) {
      if (!generate(e, month)) return;
      incorporateAndJudge(e, month);
      if (month == undoneMonthOf(GetParam())) undoAndBookAgain(e, month);
    }
    if (month != 1 || !variety.correctsJanuary) continue;
    for (const Entity& e : entities) {
      scenario::correctJanuary(*books(e.home), year);
      if (!generate(e, 1)) return;
      incorporateAndJudge(e, 1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ManyCities, ::testing::ValuesIn(roadSeeds()));

}  // namespace
}  // namespace incorpora::testing
