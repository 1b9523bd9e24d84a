#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/dataset/field.h"
#include "platform/db/value.h"

namespace incorpora::dataset {
class Dataset;
}

namespace incorpora::testing {

// Each edit removes the set's control file: the set is then one made by hand.

// Writes the rows over the packet.
void saveEdited(const dataset::Dataset& rows, const std::filesystem::path& packet);
// Rewrites a generated packet without one of its columns, as an older generator wrote it.
void dropColumn(const std::filesystem::path& packet, const std::string& column);
// Rewrites every value of the columns `which` picks through `change`; a text column is widened to
// hold what it is given, as a hand-made file may declare it.
void rewriteColumns(const std::filesystem::path& packet,
                    const std::function<bool(const dataset::FieldDef&)>& which,
                    const std::function<db::Value(const db::Value&)>& change);
// Writes every row a second time.
void duplicateRows(const std::filesystem::path& packet);
// Writes every row `which` accepts a second time, right after itself, as `change` leaves it.
void duplicateEach(const std::filesystem::path& packet,
                   const std::function<bool(const dataset::Dataset&)>& which,
                   const std::function<void(dataset::Dataset&)>& change);
// Writes the first row `which` accepts a second time, right after itself.
void duplicateFirst(const std::filesystem::path& packet,
                    const std::function<bool(const dataset::Dataset&)>& which);
// Keeps only the rows `keep` accepts.
void keepRows(const std::filesystem::path& packet,
              const std::function<bool(const dataset::Dataset&)>& keep);
// Lets `edit` set values of the rows `which` picks; the values must fit the declared columns.
void editRows(const std::filesystem::path& packet,
              const std::function<bool(const dataset::Dataset&)>& which,
              const std::function<void(dataset::Dataset&)>& edit);
// Rewrites the version record's VERSAO.
void setVersion(const std::filesystem::path& packet, const std::string& version);

}  // namespace incorpora::testing
