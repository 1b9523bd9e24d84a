/*
 * Runs the configurar command. The flag–value pairs become a `settings::ConfigureRequest`, and
 * `settings::Configure` then runs inside a started Session. Exit status is 0 when the
 * configuration was saved, 1 when it was not, and 2 when the arguments are invalid.
 */
#include <cstdint>
#include <iostream>
#include <stdexcept>

#include "cli/numeric_option.h"
#include "cli/options.h"
#include "cli/session.h"
#include "platform/os/paths.h"
#include "settings/configure.h"

namespace incorpora::cli {
namespace {

constexpr const char* kUsage =
    "uso: incorpora-cli --home PREFEITURA configurar --pasta PASTA [--conta C] "
    "[--fornecedor N]\n";

settings::ConfigureRequest parse(const Args& args) {
  settings::ConfigureRequest request;
  // Options come strictly in flag–value pairs, so an odd count means the last flag has no value.
  if (args.size() % 2 != 0) throw std::invalid_argument("falta o valor de " + args.back());
  for (std::size_t i = 0; i < args.size(); i += 2) {
    if (args[i] == "--pasta")
      request.folder = args[i + 1];
    else if (args[i] == "--conta")
      request.conta = args[i + 1];
    else if (args[i] == "--fornecedor")
      request.fornecedor = std::to_string(integerOption("--fornecedor", args[i + 1], 1, INT32_MAX));
    else
      throw std::invalid_argument("opção desconhecida: " + args[i]);
  }
  if (request.folder.empty()) throw std::invalid_argument("informe --pasta");
  // A trailing separator is added so that file names can be appended to the folder directly.
  if (!os::endsWithSeparator(request.folder)) request.folder += '/';
  return request;
}

}  // namespace

// configurar --pasta FOLDER [--conta C] [--fornecedor N]: the settings screen's import at the
// city hall's installation, for the entity whose file set is in FOLDER.
int runConfigurar(const GlobalOptions& options, const Args& args) {
  // An empty result means parsing failed, which gives exit status 2.
  auto arguments = parseOrUsage([&] { return parse(args); }, kUsage);
  if (!arguments) return 2;
  settings::ConfigureRequest& request = *arguments;
  Session session(options);
  return session.RunStarted([&] {
    bool saved = settings::Configure(session.dm(), session.ui(), request);
    if (saved) std::cout << "configuração de incorporação gravada\n";
    return saved ? 0 : 1;
  });
}

}  // namespace incorpora::cli
