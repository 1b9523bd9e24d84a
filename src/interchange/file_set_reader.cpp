/*
 * Reads a file set into memory once. Each of the six fixed files and twelve monthly journals that
 * the finder locates is read as bytes, digested and parsed into a dataset, while the control file
 * is kept as raw text. Files are looked up by their name in capitals, so callers may ask in any
 * case. Readers get rows through rows, load, visit and forEach. load and visit filter the shared
 * dataset through filtered, which clears the filter again afterwards.
 */
#include "interchange/file_set_reader.h"

#include <algorithm>
#include <stdexcept>

#include "interchange/file_set.h"
#include "platform/dataset/packet.h"
#include "platform/dataset/packet_file.h"
#include "platform/os/paths.h"
#include "platform/os/sha256.h"

namespace incorpora::interchange {
namespace {

std::vector<std::string> fileNames() {
  std::vector<std::string> names{kDecreeFile,     kAccountsFile,    kSummaryFile,
                                 kAmendmentsFile, kCarriedOverFile, kVersionFile};
  // Months 1 to 12 are always tried; read simply skips a month the folder lacks.
  for (int m = 1; m <= 12; ++m) names.push_back(journalFile(m));
  return names;
}

std::string capitals(std::string name) {
  std::ranges::transform(name, name.begin(), [](unsigned char c) {
    // Only ASCII a to z is raised to capitals; accented and other bytes pass through unchanged.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
  });
  return name;
}

}  // namespace

std::shared_ptr<const FileSet> FileSet::read(const FileSetFolder& folder) {
  return read(folder.text(), [&](const std::string& name) { return folder.find(name); });
}

std::shared_ptr<const FileSet> FileSet::readDirectory(const std::filesystem::path& folder) {
  return read(folder.string(),
              [&](const std::string& name) { return os::findIgnoringCase(folder, name); });
}

std::shared_ptr<const FileSet> FileSet::read(std::string folderText, const Finder& find) {
  auto set = std::make_shared<FileSet>();
  set->folderText_ = std::move(folderText);
  for (const std::string& name : fileNames()) {
    auto path = find(name);
    // A file the finder does not locate leaves no facts, no rows and no unreadable entry, so
    // present() is false for it.
    if (!path) continue;
    try {
      // The digest is of the very bytes parsed: a file rewritten meanwhile cannot slip between.
      std::string bytes = dataset::readPacketFile(*path);
      // Facts are stored before parsing, so a file whose bytes were read but did not parse still
      // has its size and digest for the control check.
      set->facts_[name] = {bytes.size(), os::sha256Hex(bytes)};
      set->files_.emplace(name, dataset::parsePacket(std::move(bytes), path->string()));
    } catch (const std::exception& e) {
      // A failing file is recorded with its reason instead of stopping the read, so the other
      // files are still loaded.
      set->unreadable_.push_back({name, e.what()});
    }
  }
  if (auto path = find(kControlFile)) {
    try {
      // The control file is kept as text only, without facts, because the control lists the other
      // files and not itself.
      set->controlText_ = dataset::readPacketFile(*path);
    } catch (const std::exception& e) {
      set->unreadable_.push_back({kControlFile, e.what()});
    }
  }
  return set;
}

const FileFacts* FileSet::facts(const std::string& name) const {
  auto found = facts_.find(capitals(name));
  return found == facts_.end() ? nullptr : &found->second;
}

bool FileSet::has(const std::string& name) const { return files_.contains(capitals(name)); }

bool FileSet::present(const std::string& name) const {
  return has(name) || std::ranges::any_of(unreadable_, [&](const UnreadableFile& u) {
           return u.file == capitals(name);
         });
}

const dataset::Dataset& FileSet::rows(const std::string& name) const {
  auto found = files_.find(capitals(name));
  // An unreadable file throws its own read error, so the message says why it failed rather than
  // just that it was not read.
  for (const UnreadableFile& u : unreadable_)
    if (found == files_.end() && u.file == capitals(name)) throw std::runtime_error(u.reason);
  if (found == files_.end())
    throw std::runtime_error("O arquivo " + capitals(name) + " não foi lido do conjunto da pasta " +
                             folderText_ + ".");
  return found->second;
}

void FileSet::load(dataset::Dataset& ds, const std::string& name, const std::string& filter,
                   const std::string& indexField, bool descending) const {
  dataset::Dataset copy;
  // The copy holds only the visible rows; filterAndIndex then sets the same filter on ds, so its
  // later filtering and index work on that copy.
  filtered(name, filter, [&](dataset::Dataset& source) { copy = source.visibleCopy(); });
  dataset::adoptRows(ds, std::move(copy));
  filterAndIndex(ds, filter, indexField, descending);
}

void FileSet::visit(const std::string& name, const std::string& filter,
                    const std::function<void(const dataset::Dataset&)>& row) const {
  filtered(name, filter, [&](dataset::Dataset& source) {
    for (source.first(); !source.eof(); source.next()) row(source);
  });
}

void FileSet::filtered(const std::string& name, const std::string& filter,
                       const std::function<void(dataset::Dataset&)>& use) const {
  // Called only for its throw: a missing or unreadable file must fail before at() is reached.
  rows(name);
  dataset::Dataset& source = files_.at(capitals(name));
  source.setFilter(filter);
  source.setFiltered(!filter.empty());
  // The filter is cleared on both paths, so an exception in use does not leave the shared dataset
  // filtered for the next reader.
  try {
    use(source);
  } catch (...) {
    source.setFiltered(false);
    throw;
  }
  source.setFiltered(false);
}

std::string FileSet::unit() const {
  std::string smallest;
  forEach(kSummaryFile, "CODLO", [&](const db::Value& v) {
    if (v.isNull() || v.asText().empty()) return;
    // Codes compare as text: with CODLO values "010" and "9", the unit is "010".
    if (smallest.empty() || v.asText() < smallest) smallest = v.asText();
  });
  return smallest;
}

int FileSet::lastMonth() const {
  int last = 0;
  forEach(kSummaryFile, "MES", [&](const db::Value& v) {
    // Null months are skipped; with MES values 1, 3 and 2 the result is 3.
    if (!v.isNull()) last = std::max(last, static_cast<int>(v.asInt()));
  });
  return last;
}

void FileSet::forEach(const std::string& name, const std::string& column,
                      const std::function<void(const db::Value&)>& visit) const {
  // A file that is missing or unreadable, or that lacks the column, gives no values rather than
  // throwing.
  if (!has(name)) return;
  const dataset::Dataset& file = rows(name);
  int field = file.findField(column);
  if (field < 0) return;
  const dataset::ChangeLog& rows = file.changeLog();
  for (const auto id : rows.natural()) visit(rows.row(id).value(field));
}

}  // namespace incorpora::interchange
