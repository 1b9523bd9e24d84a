#include "incorporation_faults/run_fixture.h"

#include <algorithm>

#include "support/test_database.h"

namespace incorpora::testing {

namespace fs = std::filesystem;

void RunTest::SetUp() {
  IncorporationTest::SetUp();
  start();
  form_.reset();
  dm_.reset();
  db_.reset();
  files = fileSetFolder();
}

std::vector<std::string> RunTest::command(const std::string& name, int month) const {
  std::vector<std::string> argv = {INCORPORA_CLI, "--home", folder.string(),
                                   "--sim",       name,     "--pasta",
                                   files,         "--mes",  std::to_string(month)};
  // Its reports go to the installation, not to the test's folder.
  if (name == "incorporar") argv.insert(argv.end(), {"--relatorios", folder.string()});
  return argv;
}

ProcessResult RunTest::run(const std::string& name, int month) const {
  return runProcess(command(name, month));
}

BooksDump RunTest::books() const {
  db::Connection cityHall(clientLibrary(), embedded(yearlyDatabaseFile()));
  return dumpBooks(cityHall);
}

BooksDump RunTest::booksOfOtherCompanies() const {
  db::Connection cityHall(clientLibrary(), embedded(yearlyDatabaseFile()));
  return dumpBooksExceptCompany(cityHall, 2);
}

void RunTest::save(const std::string& name) const {
  fs::copy_file(yearlyDatabaseFile(), folder / (name + ".fdb"),
                fs::copy_options::overwrite_existing);
}

void RunTest::restore(const std::string& name) const {
  fs::copy_file(folder / (name + ".fdb"), yearlyDatabaseFile(),
                fs::copy_options::overwrite_existing);
}

std::string describe(const ProcessResult& r) {
  return "status " + std::to_string(r.status) + ", sinal " + std::to_string(r.signal) + "\n" +
         r.out + r.err;
}

}  // namespace incorpora::testing
