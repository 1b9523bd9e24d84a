/*
 * Checks the rows of a file set for keys repeated within each fixed file and across the monthly
 * journals. It also flags rows that belong to another company's unit or, in the journals, to
 * another UG. Rows are read in place through FileSet::visit, and each fault names the file, the
 * row and, where one applies, the column. Keys are texts built by keyOf, and a Seen map remembers
 * where each key first appeared so that a repeat can point back to it.
 */
#include <map>

#include "common/text_helpers.h"
#include "interchange/file_set.h"
#include "interchange/file_set_check_parts.h"
#include "interchange/file_set_reader.h"
#include "platform/text/decimal.h"

namespace incorpora::interchange {
namespace {

using dataset::Dataset;

// The columns of a row as one text that tells null from empty; a column the file lacks is null.
// Texts compare as the city hall's books compare them, trailing blanks aside: two rows that
// differ by those alone would be booked onto each other.
std::string keyOf(const Dataset& row, const std::vector<const char*>& columns) {
  // Each column adds "N", or "V" plus its text, then a NUL. MES 1 and FICHA "12  " give
  // "V1\0V12\0", and the separator keeps the values "A","BC" apart from "AB","C".
  std::string key;
  for (const char* c : columns) {
    if (row.findField(c) < 0 || row.value(c).isNull())
      key += "N";
    else
      key += "V" + WithoutTrailingBlanks(row.value(c).asText());
    key += '\0';
  }
  return key;
}

// "mesmo NLANC", "mesmos MES, FICHA e CATEC".
std::string joined(const std::vector<const char*>& columns) {
  // With MES, FICHA and CATEC, the loop gives "mesmos MES, FICHA e CATEC".
  std::string text = columns.size() == 1 ? "mesmo " : "mesmos ";
  for (std::size_t i = 0; i < columns.size(); ++i)
    text += (i == 0 ? "" : i + 1 == columns.size() ? " e " : ", ") + std::string(columns[i]);
  return text;
}

// One kind of row of a file and the columns that name it.
struct RowKey {
  const char* file;
  // Only rows passing this filter are checked, so one file can carry two kinds of row with
  // different keys.
  std::string filter;
  std::vector<const char*> columns;
};

// Where each key was first seen: file and row.
using Seen = std::map<std::string, std::pair<std::string, int>>;

void uniqueRows(const FileSet& files, const RowKey& key, Seen& seen,
                std::vector<FileSetFault>& faults) {
  if (!files.has(key.file)) return;
  files.visit(key.file, key.filter, [&](const Dataset& row) {
    // The first row with a given key stays in seen; each later row with that key is a fault
    // pointing back to it.
    auto [first, added] = seen.emplace(keyOf(row, key.columns), std::pair{key.file, row.recNo()});
    if (added) return;
    std::string other = "linha " + std::to_string(first->second.second);
    // The file is named only when the first row came from another file, as happens across
    // journals.
    if (first->second.first != key.file) other += " do arquivo " + first->second.first;
    faults.push_back(
        {key.file, row.recNo(), "", "repete a " + other + " (" + joined(key.columns) + ")"});
  });
}

bool journalHas(const FileSet& files, const std::string& name, const char* column) {
  // The file must have been read and must carry the column, so a journal without the column is
  // skipped rather than having every row key as null.
  return files.has(name) && files.rows(name).findField(column) >= 0;
}

std::string entityText(std::int64_t company) { return "entidade " + std::to_string(company); }

}  // namespace

void CheckRowKeys(const FileSet& files, const FileSetExpectation& expected,
                  std::vector<FileSetFault>& faults) {
  const RowKey keys[] = {
      {kSummaryFile, "FICHA IS NOT NULL", {"MES", "FICHA", "CATEC"}},
      {kSummaryFile, "FICHA IS NULL", {"MES", "CODRE"}},
      {kCarriedOverFile,
       "",
       {"MES_LANC", "TIPO", "PROCESSADO", "ANO_RESTO", "CODLO", "CFPRO", "CATEC"}},
      {kAmendmentsFile, "", {"NLANC"}},
  };
  // Each fixed key gets its own seen map, so summary rows with FICHA and without it are never
  // compared to each other.
  for (const RowKey& key : keys) {
    Seen seen;
    uniqueRows(files, key, seen, faults);
  }
  // The journals share one map, so a SEQUENCIA that appears in two months' journals is a fault on
  // the journal visited later, naming the first one's file.
  Seen journal;
  for (int m : expected.journalMonths)
    if (const std::string name = journalFile(m); journalHas(files, name, "SEQUENCIA"))
      uniqueRows(files, {name.c_str(), "", {"SEQUENCIA"}}, journal, faults);
}

void CheckRowEntity(const FileSet& files, const FileSetExpectation& expected,
                    std::vector<FileSetFault>& faults) {
  const std::string ours = expected.company ? " deste conjunto" : "";
  for (const char* name : {kSummaryFile, kAmendmentsFile, kCarriedOverFile}) {
    // Without a known company, or without any unit of other companies, there is nothing to
    // compare.
    if (!expected.company || expected.otherUnits.empty() || !files.has(name)) continue;
    files.visit(name, {}, [&](const Dataset& row) {
      auto other = expected.otherUnits.find(row.value("CODLO").asText());
      if (other == expected.otherUnits.end()) return;
      faults.push_back({name, row.recNo(), "CODLO",
                        "a unidade " + other->first + " é da " + entityText(other->second) +
                            " na prefeitura, não da " + entityText(*expected.company) + ours});
    });
  }
  // When the city hall gives no company, the first non-null UG met in the journals becomes the
  // reference for every later row, across months: UGs 12 then 15 make the row with 15 a fault.
  std::optional<std::int64_t> company = expected.company;
  for (int m : expected.journalMonths) {
    const std::string name = journalFile(m);
    if (!journalHas(files, name, "UG")) continue;
    files.visit(name, {}, [&](const Dataset& row) {
      const db::Value& ug = row.value("UG");
      // Rows without a UG are not judged.
      if (ug.isNull()) return;
      if (!company) company = ug.asInt();
      if (ug.asInt() == *company) return;
      faults.push_back({name, row.recNo(), "UG",
                        "lançamento da " + entityText(ug.asInt()) + ", não da " +
                            entityText(*company) + " deste conjunto"});
    });
  }
}

}  // namespace incorpora::interchange
