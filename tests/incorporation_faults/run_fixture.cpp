#include "incorporation_faults/run_fixture.h"

#include <algorithm>
#include <regex>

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

// A re-run zeroes the month's earlier first installment and dates it (DTPAG) on the month's end,
// where a first run leaves a zero installment undated: whether a killed run had made it is
// then seen in that date alone. Zero installments are compared without it.
BooksDump settled(BooksDump books) {
  static const std::regex zeroInstallment("\\|DTPAG=[^|]*(\\|.*\\|VADEM=0\\.00\\|VAPAG=0\\.00\\|)");
  for (std::string& line : books["DESSUB"])
    line = std::regex_replace(line, zeroInstallment, "|DTPAG=?$1");
  std::sort(books["DESSUB"].begin(), books["DESSUB"].end());
  return books;
}

std::string describe(const ProcessResult& r) {
  return "status " + std::to_string(r.status) + ", sinal " + std::to_string(r.signal) + "\n" +
         r.out + r.err;
}

}  // namespace incorpora::testing
