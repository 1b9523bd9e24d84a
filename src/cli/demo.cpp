#include <filesystem>
#include <iostream>

#include "cli/options.h"
#include "platform/db/connection.h"

namespace incorpora::cli {

// demo DIR: creates a fresh embedded database under DIR and reads a line from it.
int runDemo(const GlobalOptions&, const Args& args) {
  if (args.empty()) {
    std::cerr << "uso: incorpora-cli demo PASTA\n";
    return 2;
  }
  std::filesystem::path dir = std::filesystem::absolute(args[0]);
  std::filesystem::create_directories(dir);
  std::filesystem::path file = dir / "DEMO.FDB";
  std::filesystem::remove(file);
  db::ConnectParams params;
  params.database = file.string();
  auto conn = db::Connection::create("libfbclient.so.2", params);
  auto row = conn->queryOne(
      "SELECT rdb$get_context('SYSTEM','ENGINE_VERSION') AS VERSAO, CURRENT_DATE AS HOJE "
      "FROM rdb$database");
  std::cout << "Base de dados criada em " << file.string() << " (Firebird "
            << (*row)["VERSAO"].asText() << ", data do servidor " << (*row)["HOJE"].asText()
            << ")\n";
  return 0;
}

}  // namespace incorpora::cli
