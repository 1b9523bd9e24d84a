#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/books_dump.h"
#include "support/oracles.h"
#include "support/process.h"
#include "support/test_database.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;

// The demonstration installation (the small scenario: an entity and its city hall, configured
// for it) taken through the year with the command line, as scripts/demo.sh does.
class IncorporationYear : public ::testing::Test {
 protected:
  ProcessResult cli(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), INCORPORA_CLI);
    return runProcess(arguments);
  }
  ProcessResult at(const char* home, const std::vector<std::string>& arguments) {
    std::vector<std::string> all{"--home", (demo / home).string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return cli(all);
  }
  // Embedded databases are opened by one process at a time: the test holds none while the
  // commands run.
  std::unique_ptr<db::Connection> books(const char* home) {
    return std::make_unique<db::Connection>(clientLibrary(),
                                            embedded(demo / home / "ARQ2018" / "VELU2018.FDB"));
  }

  const fs::path demo = scratchDir() / "demo";
  const fs::path files = demo / "arquivos";
};

// Each month is generated at the entity, incorporated at the city hall and verified; every
// month's end holds the oracles, a re-run of months 1, 3 and 12 changes no row, and after
// December the city hall's situation for the entity equals the entity's own, read from its
// database, its own books as they were.
TEST_F(IncorporationYear, TwelveMonthsInOrderEndWithTheEntitysOwnSituation) {
  ProcessResult made = cli({"demo", demo.string()});
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  fs::create_directories(files);
  const oracles::Entity entity{2, files, 2018};
  const BooksDump own = dumpBooksExceptCompany(*books("prefeitura"), entity.company);
  for (int month = 1; month <= 12; ++month) {
    const std::string m = std::to_string(month);
    const std::string folder = files.string() + "/";
    const std::string reports = (demo / "relatorios").string();
    ProcessResult generated = at(
        "entidade", {"--sim", "gerar", "--mes", m, "--destino", folder, "--relatorios", reports});
    ASSERT_EQ(generated.status, 0) << "month " << m << ":\n" << generated.out << generated.err;
    const std::vector<std::string> incorporar = {
        "--sim", "incorporar", "--pasta", folder, "--mes", m, "--relatorios", reports};
    ProcessResult done = at("prefeitura", incorporar);
    ASSERT_EQ(done.status, 0) << "month " << m << ":\n" << done.out << done.err;
    EXPECT_EQ(done.out.find("Ficha não encontrada"), std::string::npos) << done.out;
    ProcessResult verified = at("prefeitura", {"verificar", "--pasta", folder, "--mes", m});
    EXPECT_EQ(verified.status, 0) << "month " << m << ":\n" << verified.out << verified.err;
    oracles::Differences found =
        oracles::atMonthEnd(*books("prefeitura"), *books("entidade"), entity, month);
    EXPECT_TRUE(found.empty()) << "month " << m << ":" << oracles::listed(found);
    if (month == 1 || month == 3 || month == 12) {
      const BooksDump booked = dumpBooks(*books("prefeitura"));
      ProcessResult again = at("prefeitura", incorporar);
      EXPECT_EQ(again.status, 0) << "month " << m << ":\n" << again.out << again.err;
      EXPECT_EQ(dumpDifferences(booked, dumpBooks(*books("prefeitura"))), "")
          << "the re-run of month " << m << " changed the books";
    }
  }
  oracles::Differences found =
      oracles::entitySituation(*books("prefeitura"), *books("entidade"), entity, 12);
  EXPECT_TRUE(found.empty()) << oracles::listed(found);
  EXPECT_EQ(othersDifferences(own, dumpBooksExceptCompany(*books("prefeitura"), entity.company)),
            "")
      << "the city hall's own books changed";
}

}  // namespace
}  // namespace incorpora::testing
