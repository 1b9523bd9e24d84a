#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "incorporation/incorporation_fixture.h"
#include "support/books_dump.h"
#include "support/process.h"

namespace incorpora::testing {

// A configured city hall with the entity's file set of months 1..3, run by incorpora-cli in
// processes of their own, as the operator would; the test process keeps no attachment open
// while a run goes.
class RunTest : public IncorporationTest {
 protected:
  void SetUp() override;

  // incorpora-cli --home FOLDER --sim COMMAND --pasta FILES --mes M.
  std::vector<std::string> command(const std::string& name, int month) const;
  ProcessResult run(const std::string& name, int month) const;
  // The city hall's books now.
  BooksDump books() const;
  BooksDump booksOfOtherCompanies() const;

  // The incorporation form of this process, connected as the program starts, on month `month`,
  // every question answered Yes.
  void openForm(int month);
  // The form's "&Incorporar", with what escapes it handled as the program does.
  void incorporate();
  // What the form showed, a line each.
  std::string shown() const;

  // Saves the city hall's database under a name, and puts a saved one back.
  void save(const std::string& name) const;
  void restore(const std::string& name) const;

  std::string files;
};

// A failure message's text: the run's output when it failed.
std::string describe(const ProcessResult& r);

}  // namespace incorpora::testing
