#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "interchange/file_set_checks.h"
#include "platform/db/value.h"

namespace incorpora::interchange {

// The checks of CheckFileSet that hold across rows and files, each adding its faults. They run
// once every column read is present with its type.

// The files as the control file names them: present, of its size and digest; its entity and
// month the set's.
void CheckControlFile(const FileSet& files, const FileSetExpectation& expected,
                      std::vector<FileSetFault>& faults);
// No row twice under its key.
void CheckRowKeys(const FileSet& files, const FileSetExpectation& expected,
                  std::vector<FileSetFault>& faults);
// Every row of the set's entity: its units and its journal's UG.
void CheckRowEntity(const FileSet& files, const FileSetExpectation& expected,
                    std::vector<FileSetFault>& faults);
// Accumulated amounts the entity's books can hold, in INCORPA.XML's rows and INCORPAE.XML's
// groups.
void CheckAccumulatedAmounts(const FileSet& files, std::vector<FileSetFault>& faults);

// The amount in cents, when the books can hold it exactly.
std::optional<std::int64_t> Cents(const db::Value& v);

}  // namespace incorpora::interchange
