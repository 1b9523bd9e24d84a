/*
 * Checks a freshly written file set the way the city hall would and, when it passes, builds the
 * text of the control file, which lists each file's size and SHA-256. When the check fails, the
 * faults travel inside GeneratedSetRefused, whose message and RefusedSetFindings both render them
 * through FaultText. The expected company comes from the generator's entity filter, or else from
 * the first CADCLI row.
 */
#include "generator/written_set.h"

#include "interchange/file_set.h"
#include "interchange/file_set_control.h"
#include "platform/os/clock.h"

namespace incorpora::generator {
namespace {

std::string faultsText(const std::vector<interchange::FileSetFault>& faults) {
  std::string text = "os arquivos gerados seriam recusados pela prefeitura:";
  for (const auto& fault : faults) text += "\n" + interchange::FaultText(fault);
  return text;
}

// The entity chosen in the generator, or else the database's own company.
std::int64_t companyOf(db::Connection& db, const EntityFilter& filter) {
  // The filter's code is read as a number; with no CADCLI row at all the company is 0.
  if (filter.code()) return std::stoll(*filter.code());
  auto row = db.queryOne("SELECT FIRST 1 EMPRESA FROM CADCLI");
  return row ? (*row)[0].asInt() : 0;
}

// The control file's order is the decree and accounts files, then one journal for each month
// 1..month (month 3 gives three journals), then the summary, amendments, carried-over and version
// files.
std::vector<std::string> writtenNames(int month) {
  std::vector<std::string> names{interchange::kDecreeFile, interchange::kAccountsFile};
  for (int m = 1; m <= month; ++m) names.push_back(interchange::journalFile(m));
  for (const char* name : {interchange::kSummaryFile, interchange::kAmendmentsFile,
                           interchange::kCarriedOverFile, interchange::kVersionFile})
    names.push_back(name);
  return names;
}

}  // namespace

GeneratedSetRefused::GeneratedSetRefused(std::vector<interchange::FileSetFault> faults)
    : std::runtime_error(faultsText(faults)), faults_(std::move(faults)) {}

std::string CheckedControlText(db::Connection& db, const EntityFilter& filter, int year, int month,
                               const interchange::FileSet& written) {
  interchange::FileSetExpectation expected{
      .fiscalYear = year, .month = month, .company = companyOf(db, filter)};
  // Every month from 1 up to the reference month must have its journal in the set.
  for (int m = 1; m <= month; ++m) expected.journalMonths.push_back(m);
  auto faults = interchange::CheckFileSet(written, expected);
  // The check comes before the control text is built, so a refused set never gets a control file.
  if (!faults.empty()) throw GeneratedSetRefused(std::move(faults));
  // expected.company was set just above, so it holds a value here.
  interchange::FileSetControl control{.company = *expected.company,
                                      .unit = written.unit(),
                                      .month = month,
                                      .generatedAt = os::nowText()};
  for (const std::string& name : writtenNames(month)) {
    const interchange::FileFacts* facts = written.facts(name);
    control.files.push_back({name, facts->size, facts->sha256});
  }
  return interchange::ControlText(control);
}

std::vector<std::string> RefusedSetFindings(const GeneratedSetRefused& refused) {
  // The opening blank line sets these findings apart from the lines already in the problems file.
  std::vector<std::string> lines{"",
                                 "PROBLEMA: OS ARQUIVOS GERADOS SERIAM RECUSADOS PELA PREFEITURA "
                                 "PELOS SEGUINTES MOTIVOS"};
  for (const auto& fault : refused.faults()) lines.push_back(interchange::FaultText(fault));
  lines.push_back(
      "SOLUÇÃO: CORRIJA NA ENTIDADE OS LANÇAMENTOS QUE ORIGINAM AS LINHAS ACIMA E GERE NOVAMENTE "
      "O ARQUIVO");
  return lines;
}

}  // namespace incorpora::generator
