#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "interchange/file_set_reader.h"

namespace incorpora::interchange {

// One fault of a file set: the file, the row (1-based, 0 for the file itself), the column
// (empty for the row or the file) and what is wrong.
struct FileSetFault {
  std::string file;
  int row = 0;
  std::string column;
  std::string text;
};

// What the checks hold the set against.
struct FileSetExpectation {
  int fiscalYear = 0;
  int month = 0;                     // the month to book
  std::vector<int> journalMonths{};  // the months whose journal the run replaces
  // The set's entity, when known: every journal row carries it as UG (without it, the first
  // row's UG stands for the set).
  std::optional<std::int64_t> company{};
  // Units the books give to other companies and never to the set's, with the company of each.
  std::map<std::string, std::int64_t> otherUnits{};
};

// Everything the city hall reads of a file set, checked before any change: the files present
// and readable, the columns read present with their types, every value within what its column
// and the books hold, dates inside the fiscal year, accumulated amounts consistent, and the
// journal of each month to book present and balanced; no row of another entity, none twice under
// its key, no accumulated amount the entity's books cannot hold; the files as the control file
// names them, when the set has one. Empty when the set is sound.
std::vector<FileSetFault> CheckFileSet(const FileSet& files, const FileSetExpectation& expected);

// "Arquivo INCORPA.XML, linha 12, coluna VADEM: …"
std::string FaultText(const FileSetFault& fault);

// The box's text for a refused set: what happened, the first faults and what to do.
std::string RefusalText(const std::string& folder, const std::vector<FileSetFault>& faults);

}  // namespace incorpora::interchange
