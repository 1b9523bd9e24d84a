/*
 * Builds a demonstration installation set. The options are parsed and the scenario is described.
 * Then the entity, further-entity and city-hall installations are created. For each entity,
 * January's file set is generated from its installation, and the city hall's settings import is
 * run for it. The installations must exist before generateJanuary and configureCityHall open
 * Sessions on them. Folders, database sizes, rows written and elapsed time are printed.
 */
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/numeric_option.h"
#include "cli/options.h"
#include "cli/session.h"
#include "common/version.h"
#include "generator/generate_file_set.h"
#include "scenario/build.h"
#include "scenario/installation.h"
#include "settings/configure.h"

namespace incorpora::cli {
namespace {

namespace fs = std::filesystem;

// The Firebird client library name handed to createDemoInstallation.
constexpr const char* kClientLibrary = "libfbclient.so.2";
constexpr const char* kUsage =
    "uso: incorpora-cli demo PASTA [--tamanho minimo|pequeno|grande] [--semente N] "
    "[--entidades N] [--ano AAAA]\n";

struct DemoOptions {
  fs::path dir;
  scenario::ScenarioOptions scenario;
  std::string sizeName = "pequeno";
};

// Only one positional argument is taken, as the folder. A second one, or any unknown flag, throws.
DemoOptions parse(const Args& args) {
  static const std::map<std::string, scenario::ScenarioSize> sizes = {
      {"minimo", scenario::ScenarioSize::Tiny},
      {"pequeno", scenario::ScenarioSize::Small},
      {"grande", scenario::ScenarioSize::Large}};
  DemoOptions options;
  // Matches the default sizeName "pequeno", so the printed size agrees when --tamanho is not
  // given.
  options.scenario.size = scenario::ScenarioSize::Small;
  for (std::size_t i = 0; i < args.size(); ++i) {
    bool valued = args[i] == "--tamanho" || args[i] == "--semente" || args[i] == "--entidades" ||
                  args[i] == "--ano";
    // Flags that take a value throw when they are the last argument.
    if (valued && i + 1 >= args.size()) throw std::invalid_argument("falta o valor de " + args[i]);
    if (args[i] == "--tamanho") {
      options.sizeName = args[++i];
      if (!sizes.contains(options.sizeName))
        throw std::invalid_argument("tamanho inválido \"" + options.sizeName +
                                    "\": informe minimo, pequeno ou grande");
      options.scenario.size = sizes.at(options.sizeName);
    } else if (args[i] == "--semente") {
      // Seed range is 0 to INT64_MAX.
      options.scenario.seed = integerOption("--semente", args[++i], 0, INT64_MAX);
    } else if (args[i] == "--entidades") {
      // Entity count range is 1 to kMaxEntities.
      options.scenario.entities =
          static_cast<int>(integerOption("--entidades", args[++i], 1, scenario::kMaxEntities));
    } else if (args[i] == "--ano") {
      // Year range is 2018 to 2099.
      options.scenario.year = static_cast<int>(integerOption("--ano", args[++i], 2018, 2099));
    } else if (options.dir.empty() && !args[i].starts_with("--")) {
      // The folder is made absolute, so the derived installation paths do not depend on the
      // working directory.
      options.dir = fs::absolute(args[i]);
    } else {
      throw std::invalid_argument("opção desconhecida: " + args[i]);
    }
  }
  if (options.dir.empty()) throw std::invalid_argument("informe a PASTA da demonstração");
  return options;
}

std::string megabytes(const fs::path& file) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", fs::file_size(file) / (1024.0 * 1024.0));
  return text;
}

void print(const std::string& name, const scenario::Installation& installation) {
  std::cout << "  " << name << ": " << installation.folder.string() << "\n"
            << "    configuração:    " << installation.settings.string() << "\n"
            << "    base do ano:     " << installation.yearlyDatabase.string() << " ("
            << megabytes(installation.yearlyDatabase) << ")\n"
            << "    plano de contas: " << installation.chart.string() << " ("
            << megabytes(installation.chart) << ")\n";
}

// The entity's file set of January, written by the generator into the city hall's folder:
// arquivos for the city council, arquivos-CODE for a further entity.
std::string generateJanuary(const scenario::Installation& entity, const std::string& name,
                            int year) {
  // The folder is a sibling of the entity's folder. An entity at DIR/entidade with name "arquivos"
  // writes into DIR/prefeitura/arquivos/.
  std::string folder = (entity.folder.parent_path() / "prefeitura" / name).string() + "/";
  fs::create_directories(folder);
  // The session uses "nao" where configureCityHall passes "sim". A session that does not start
  // aborts the whole demo with an exception.
  Session session(GlobalOptions{entity.folder.string(), "nao", ""});
  if (!session.Start()) throw std::runtime_error("a instalação da entidade não abriu");
  // Only month 1 is generated, for the scenario's year.
  generator::GenerateFileSet(session.dm().Conexao.db(), {}, year, 1, folder, ExeVersionText(""));
  return folder;
}

// The city hall configured for the entity through the settings screen's import, answering Yes,
// with the supplier standing for the entity.
bool configureCityHall(const scenario::Installation& cityHall, const std::string& folder,
                       int supplier) {
  // A RunStarted status of 0 is the only one taken as success.
  Session session(GlobalOptions{cityHall.folder.string(), "sim", ""});
  return session.RunStarted([&] {
    return settings::Configure(session.dm(), session.ui(), {folder, "", std::to_string(supplier)})
               ? 0
               : 1;
  }) == 0;
}

struct PreparedEntity {
  const scenario::Books* books;
  const scenario::Installation* installation;
  std::string files;
};

// Each entity's January generated and the city hall configured for it; empty when a
// configuration was not saved.
std::vector<PreparedEntity> prepareEntities(const scenario::Scenario& description,
                                            const scenario::DemoInstallation& demo) {
  // `files` first holds only the folder name, "arquivos" or "arquivos-CODE". It is replaced by the
  // full path once January is generated.
  std::vector<PreparedEntity> entities{{&description.entity, &demo.entity, "arquivos"}};
  // The same index is used in both lists, which relies on description and demo listing the further
  // entities in the same order.
  for (std::size_t i = 0; i < demo.furtherEntities.size(); ++i) {
    const scenario::Books& books = description.furtherEntities[i];
    entities.push_back(
        {&books, &demo.furtherEntities[i], "arquivos-" + std::to_string(books.owner.code)});
  }
  for (PreparedEntity& entity : entities) {
    entity.files = generateJanuary(*entity.installation, entity.files, description.options.year);
    int supplier = scenario::cityHallSupplierOf(description, *entity.books);
    // The first failure stops preparation and returns empty. Entities configured before it stay
    // configured.
    if (!configureCityHall(demo.cityHall, entity.files, supplier)) {
      std::cerr << "erro: a prefeitura não foi configurada para a entidade "
                << entity.books->owner.code << "\n";
      return {};
    }
  }
  return entities;
}

}  // namespace

// demo DIR: an entity's installation (DIR/entidade), with --entidades N further entities'
// (DIR/entidade-CODE), and the city hall's (DIR/prefeitura), each with its VELU.INI, its yearly
// database and the chart-of-accounts database, built from one scenario.
int runDemo(const GlobalOptions&, const Args& args) {
  auto options = parseOrUsage([&] { return parse(args); }, kUsage);
  if (!options) return 2;
  // The elapsed time covers scenario description, installation building and entity preparation,
  // but not the printing.
  auto start = std::chrono::steady_clock::now();
  auto description = scenario::describeScenario(options->scenario);
  auto demo = scenario::createDemoInstallation(options->dir, description, kClientLibrary);
  std::vector<PreparedEntity> entities = prepareEntities(description, demo);
  // An empty list means a configuration was not saved, which gives exit status 1 after the error
  // line.
  if (entities.empty()) return 1;
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::cout << "Instalação de demonstração em " << options->dir.string() << " (tamanho "
            << options->sizeName << ", semente " << options->scenario.seed << ", exercício "
            << options->scenario.year << ")\n";
  // With a single entity, its January folder is printed once at the end. With several, each
  // entity's folder is printed under it.
  if (entities.size() == 1) {
    print("Entidade (" + description.entity.clientName + ")", demo.entity);
  } else {
    for (const PreparedEntity& entity : entities) {
      print("Entidade " + std::to_string(entity.books->owner.code) + " (" +
                entity.books->clientName + ")",
            *entity.installation);
      std::cout << "    arquivos de janeiro: " << entity.files << "\n";
    }
  }
  print("Prefeitura (" + description.cityHall.clientName + ")", demo.cityHall);
  char elapsed[32];
  std::snprintf(elapsed, sizeof elapsed, "%.1f", seconds);
  if (entities.size() == 1) {
    std::cout << "  Arquivos de janeiro da entidade: " << entities.front().files
              << " (a prefeitura já está configurada para a entidade)\n";
  } else {
    std::cout << "  A prefeitura já está configurada para cada entidade.\n";
  }
  std::cout << "  " << demo.rows << " registros gravados em " << elapsed << " s\n"
            << "  Usuário das bases: " << scenario::kDatabaseUser
            << "; use --home com a pasta da instalação.\n";
  return 0;
}

}  // namespace incorpora::cli
