#include <iostream>
#include <map>
#include <stdexcept>

#include "cli/options.h"
#include "cli/report_files.h"
#include "cli/session.h"
#include "verification/entities_situation.h"

namespace incorpora::cli {
namespace {

constexpr const char* kUsage =
    "uso: incorpora-cli --home PREFEITURA situacao [--pasta EMPRESA=PASTA ...] "
    "[--relatorios PASTA]\n";

struct SituacaoArgs {
  std::map<std::int64_t, std::string> folders;  // the file set to compare, per company
  std::string reports;
};

SituacaoArgs parse(const Args& args) {
  SituacaoArgs a;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i + 1 >= args.size()) throw std::invalid_argument("falta o valor de " + args[i]);
    if (args[i] == "--relatorios") {
      a.reports = args[++i];
    } else if (args[i] == "--pasta") {
      const std::string& given = args[++i];
      std::size_t equals = given.find('=');
      std::size_t used = 0;
      std::int64_t company = 0;
      try {
        company = std::stoll(given.substr(0, equals), &used);
      } catch (const std::exception&) {
        used = std::string::npos;
      }
      if (equals == std::string::npos || used != equals || equals + 1 == given.size())
        throw std::invalid_argument("informe --pasta EMPRESA=PASTA: " + given);
      a.folders[company] = given.substr(equals + 1);
    } else {
      throw std::invalid_argument("opção desconhecida: " + args[i]);
    }
  }
  return a;
}

}  // namespace

// situacao: one line per configured entity (company, unit, last month incorporated, whether
// every run finished, whether files and books agree for that month), and the same as a report;
// exit 1 when any entity disagrees or was left unfinished.
int runSituacao(const GlobalOptions& options, const Args& args) {
  auto arguments = parseOrUsage([&] { return parse(args); }, kUsage);
  if (!arguments) return 2;
  Session session(options);
  int status = session.RunStarted([&] {
    auto standings =
        verification::EntitiesSituation(session.dm(), session.ui(), arguments->folders);
    std::cout << "Situação das entidades incorporadas\n";
    bool sound = true;
    for (const auto& s : standings) {
      std::cout << "  " << verification::StandingText(s) << "\n";
      sound = sound && s.sound();
    }
    if (standings.empty()) std::cout << "  Nenhuma entidade configurada.\n";
    session.ui().previewReport(verification::SituationReport(session.dm(), standings));
    return sound ? 0 : 1;
  });
  writeReports(session.ui().reports(), reportsFolder(options, arguments->reports));
  return status;
}

}  // namespace incorpora::cli
