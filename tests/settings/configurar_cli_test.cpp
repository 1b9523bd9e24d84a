/*
 * Runs the built command-line program as a child process and checks that its demo command leaves a
 * configured CONFIG row and that its configurar command changes only the supplier code. cli()
 * returns the exit status together with everything the program printed, and configRow() opens the
 * demo database in embedded mode to read CONFIG as one pipe-joined line. The steps depend on each
 * other: demo creates the database that the two later runs read and change.
 */
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/test_database.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;

struct CliRun {
  int status;
  std::string out;
};

CliRun cli(const std::string& arguments) {
  fs::path out = scratchDir() / "out.txt";
  // Both streams are sent to the same file with 2>&1, so messages written to stderr also show up
  // in out; each call overwrites the file.
  std::string command =
      std::string(INCORPORA_CLI) + " " + arguments + " > \"" + out.string() + "\" 2>&1";
  int status = std::system(command.c_str());
  std::ifstream in(out, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // std::system returns a raw wait status, and WEXITSTATUS extracts the program's exit code from
  // it, which the tests compare with 0 and 1.
  return {WEXITSTATUS(status), text.str()};
}

std::string configRow(const fs::path& database) {
  db::Connection db(clientLibrary(), embedded(database));
  auto row = db.queryOne(
      "SELECT CODLO || '|' || EMPRESA || '|' || CODIF || '|' || CONTA || '|' "
      "|| CONTAD FROM CONFIG");
  // Only the first row is read, and the result is an empty string when CONFIG has no row.
  return row ? (*row)[0].asText() : "";
}

TEST(ConfigurarCli, TheDemoComesConfiguredAndConfigurarChangesTheSupplier) {
  fs::path dir = scratchDir() / "demo";
  fs::path cityHall = dir / "prefeitura";
  fs::path database = cityHall / "ARQ2018" / "VELU2018.FDB";
  CliRun demo = cli("demo \"" + dir.string() + "\" --tamanho minimo");
  ASSERT_EQ(demo.status, 0) << demo.out;
  EXPECT_EQ(configRow(database), "010100|2|1|5001-7|1");

  std::string home = "--home \"" + cityHall.string() + "\" ";
  CliRun again =
      cli(home + "configurar --pasta \"" + (cityHall / "arquivos").string() + "\" --fornecedor 2");
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_NE(again.out.find("configuração de incorporação gravada"), std::string::npos);
  EXPECT_EQ(configRow(database), "010100|2|2|5001-7|1");

  // A folder that does not exist makes the run end with status 1 and the continue prompt, and the
  // row keeps the supplier 2 written by the previous run.
  CliRun missing = cli(home + "--nao configurar --pasta \"" + (dir / "nada").string() + "\"");
  EXPECT_EQ(missing.status, 1) << missing.out;
  EXPECT_NE(missing.out.find("[Continuar?] Informe na tela inicial a pasta"), std::string::npos)
      << missing.out;
  EXPECT_EQ(configRow(database), "010100|2|2|5001-7|1");
}

}  // namespace
}  // namespace incorpora::testing
