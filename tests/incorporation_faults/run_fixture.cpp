/*
 * Gives RunTest its helpers: it builds incorpora-cli command lines for the test's home folder and
 * file set and runs them as child processes. It reads the city hall's books through an embedded
 * connection opened and closed on each call, and saves or puts back whole copies of the yearly
 * database file. It can also drive the incorporation form inside the test process. restore only
 * works for a name that save wrote earlier.
 */
#include "incorporation_faults/run_fixture.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "app/startup.h"
#include "incorporation/run/booked_stages.h"
#include "support/test_database.h"

namespace incorpora::testing {

namespace fs = std::filesystem;

// The form is reset before the data module because the form was built on *dm_. Dropping db_ as
// well leaves the test process with no attachment while a child run works on the file.
void RunTest::SetUp() {
  IncorporationTest::SetUp();
  start();
  form_.reset();
  dm_.reset();
  db_.reset();
  files = fileSetFolder();
}

// For instance, ("incorporar", 2) gives: CLI --home FOLDER --sim incorporar --pasta FILES --mes 2
// --relatorios FOLDER. Other commands get no --relatorios.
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

// The connection lives only for this call, so no attachment stays open between reading the books
// and starting the next run.
BooksDump RunTest::books() const {
  db::Connection cityHall(clientLibrary(), embedded(yearlyDatabaseFile()));
  return dumpBooks(cityHall);
}

// Every company's books except company 2's.
BooksDump RunTest::booksOfOtherCompanies() const {
  db::Connection cityHall(clientLibrary(), embedded(yearlyDatabaseFile()));
  return dumpBooksExceptCompany(cityHall, 2);
}

// Overwrites any earlier save with the same name, so a name can be reused as a checkpoint.
void RunTest::save(const std::string& name) const {
  fs::copy_file(yearlyDatabaseFile(), folder / (name + ".fdb"),
                fs::copy_options::overwrite_existing);
}

// Copied beside and renamed over: a new file, never pages rewritten in place under an engine
// that may still hold the old one open.
void RunTest::restore(const std::string& name) const {
  const fs::path target = yearlyDatabaseFile();
  const fs::path copy = target.string() + ".restaurando";
  fs::copy_file(folder / (name + ".fdb"), copy, fs::copy_options::overwrite_existing);
  fs::rename(copy, target);
}

// For example "status 1, sinal 0\n" followed by the run's stdout and then its stderr.
std::string describe(const ProcessResult& r) {
  return "status " + std::to_string(r.status) + ", sinal " + std::to_string(r.signal) + "\n" +
         r.out + r.err;
}

// The standing Yes answer is set before FormShow, so every question asked while showing or running
// gets Yes. Stages is swapped for BookedStages and OnClose for a no-op before the form is shown.
// The file folder and month are set after FormShow.
void RunTest::openForm(int month) {
  ui.setStandingAnswer(ui::Answer::Yes);
  dm_ = app::CreateDataModule(application());
  form_ = std::make_unique<incorporation::TFRMINCORPORA>(*dm_, ui);
  form_->Stages = std::make_shared<incorporation::BookedStages>(*dm_, ui);
  form_->OnClose = [] {};
  form_->FormShow();
  form_->ComboBox1 = files;
  chooseMonth(month);
}

// Anything btngerarClick throws goes to the application's handler, so the message reaches ui as
// the program would show it and shown() can read it.
void RunTest::incorporate() {
  try {
    form_->btngerarClick();
  } catch (...) {
    application().HandleException(std::current_exception());
  }
}

// Adds a newline after each line. With no lines the result is "".
std::string RunTest::shown() const {
  std::string out;
  for (const std::string& line : ui.lines()) out += line + "\n";
  return out;
}

}  // namespace incorpora::testing
