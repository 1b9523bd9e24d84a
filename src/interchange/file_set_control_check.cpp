/*
 * Checks a file set against its control file. Every file the control lists must be in the folder
 * with the same size and SHA-256 digest, and every file the run reads that is present must be
 * listed. The control's unit, month and company must also match INCORPA.XML and the city hall's
 * expectation. It works only from the FileSet that was read once, so the digests it compares are
 * those of the bytes the run parses. Each mismatch is added as a FileSetFault naming the file, or
 * the control column it concerns.
 */
#include <algorithm>
#include <set>

#include "interchange/file_set.h"
#include "interchange/file_set_check_parts.h"
#include "interchange/file_set_control.h"
#include "interchange/file_set_reader.h"

namespace incorpora::interchange {
namespace {

// The files the run reads: the fixed ones and the journal of each month up to the set's.
std::set<std::string> readFiles(const FileSetExpectation& expected, int month) {
  // The journals of months 1 up to the control's month are read, plus every month the expectation
  // names, so a journal beyond the control's month still counts when the run reads it.
  std::set<std::string> names{kDecreeFile,     kAccountsFile,    kSummaryFile,
                              kAmendmentsFile, kCarriedOverFile, kVersionFile};
  for (int m = 1; m <= month; ++m) names.insert(journalFile(m));
  for (int m : expected.journalMonths) names.insert(journalFile(m));
  return names;
}

}  // namespace

void CheckControlFile(const FileSet& files, const FileSetExpectation& expected,
                      std::vector<FileSetFault>& faults) {
  // Without a control file there is nothing to compare, so no fault is raised.
  if (!files.controlText()) return;
  auto fault = [&](const std::string& file, const std::string& column, std::string text) {
    // Row 0 marks a fault of the whole file rather than of one row.
    faults.push_back({file, 0, column, std::move(text)});
  };
  FileSetControl control;
  // A control file that does not parse stops the check, since none of its lists or values can be
  // compared.
  try {
    control = ParseControl(*files.controlText());
  } catch (const std::exception& e) {
    fault(kControlFile, 0, std::string("não pôde ser lido: ") + e.what());
    return;
  }
  const std::string generation = "gerado na entidade em " + control.generatedAt;
  std::set<std::string> listed;
  for (const ControlEntry& entry : control.files) {
    listed.insert(entry.file);
    const FileFacts* facts = files.facts(entry.file);
    // Facts exist only for files whose bytes were read, so a listed file that is absent or could
    // not be read from disk is reported as not found.
    if (!facts)
      fault(entry.file, "",
            "consta do conjunto " + generation + ", mas não foi encontrado na pasta");
    else if (facts->size != entry.size || facts->sha256 != entry.sha256)
      fault(entry.file, "",
            "difere do arquivo " + generation +
                " (tamanho ou resumo SHA-256 diferente do arquivo de controle): foi alterado ou "
                "é de outra geração");
  }
  // present() also counts files that failed to parse, so an unparsable file that the control does
  // not list is still reported as of another generation.
  for (const std::string& name : readFiles(expected, control.month))
    if (files.present(name) && !listed.contains(name))
      fault(name, "", "não consta do conjunto " + generation + ": é de outra geração");
  if (control.unit != files.unit())
    fault(kControlFile, "UNIDADE",
          "o conjunto foi gerado para a unidade " + control.unit +
              ", mas o INCORPA.XML é da "
              "unidade " +
              files.unit());
  if (control.month != files.lastMonth())
    fault(kControlFile, "MES",
          "o conjunto foi gerado até o mês " + std::to_string(control.month) +
              ", mas o INCORPA.XML vai até o mês " + std::to_string(files.lastMonth()));
  // When the city hall does not know the unit's company, the company is not compared.
  if (expected.company && control.company != *expected.company)
    fault(kControlFile, "EMPRESA",
          "o conjunto foi gerado pela entidade " + std::to_string(control.company) +
              ", mas a unidade " + files.unit() + " é da entidade " +
              std::to_string(*expected.company) + " na prefeitura");
}

}  // namespace incorpora::interchange
