#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interchange/file_set_folder.h"
#include "platform/dataset/dataset.h"

namespace incorpora::interchange {

// A file of the set that is there but could not be read as a data packet.
struct UnreadableFile {
  std::string file;
  std::string reason;
};

// The bytes of a file as read: what the control file is checked against.
struct FileFacts {
  std::uintmax_t size = 0;
  std::string sha256;
};

// Every file of one file set, read once: the run, its checks, the verification and the undo work
// from these rows, so a folder rewritten meanwhile cannot mix two sets.
class FileSet {
 public:
  // Reads the fixed files and the journal files of months 01 to 12 that the folder holds.
  static std::shared_ptr<const FileSet> read(const FileSetFolder& folder);
  // The same from a folder of this machine, names found in any case.
  static std::shared_ptr<const FileSet> readDirectory(const std::filesystem::path& folder);
  // Where each file of the set is: nothing when it is missing.
  using Finder = std::function<std::optional<std::filesystem::path>(const std::string& name)>;
  // The files `find` gives; the folder's text names them in messages.
  static std::shared_ptr<const FileSet> read(std::string folderText, const Finder& find);

  const std::string& folderText() const { return folderText_; }
  bool has(const std::string& name) const;
  // In the folder, read or not.
  bool present(const std::string& name) const;
  // The rows of a file as read; throws when the set lacks it or could not read it.
  const dataset::Dataset& rows(const std::string& name) const;
  const std::vector<UnreadableFile>& unreadable() const { return unreadable_; }
  // Size and digest of a file of the set as read, readable or not; nothing when it is missing.
  const FileFacts* facts(const std::string& name) const;
  // The control file's text, when the folder has one.
  const std::optional<std::string>& controlText() const { return controlText_; }

  // A copy of the rows of `name` that pass `filter` into `ds` (which keeps its provider and
  // handlers), with the filter set and an index "INDICE" on one field when they are given.
  void load(dataset::Dataset& ds, const std::string& name, const std::string& filter = {},
            const std::string& indexField = {}, bool descending = false) const;

  // Each row of `name` that passes `filter`, in place: for checks that read rows without keeping
  // them (a copy of INCORPA.XML costs as much memory as the set itself).
  void visit(const std::string& name, const std::string& filter,
             const std::function<void(const dataset::Dataset&)>& row) const;

  // The entity's unit: the smallest unit code of INCORPA.XML; empty when it has none.
  std::string unit() const;
  // The last month of INCORPA.XML; 0 when it has no row.
  int lastMonth() const;

 private:
  // `use` sees the rows of `name` that pass `filter`; the file is unfiltered again after.
  void filtered(const std::string& name, const std::string& filter,
                const std::function<void(dataset::Dataset&)>& use) const;
  // Every value of one column of a file, in the file's order; nothing when either is missing.
  void forEach(const std::string& name, const std::string& column,
               const std::function<void(const db::Value&)>& visit) const;

  std::string folderText_;
  // By the name in capitals. Filters are set on them while they are read.
  mutable std::map<std::string, dataset::Dataset> files_;
  std::vector<UnreadableFile> unreadable_;
  std::map<std::string, FileFacts> facts_;
  std::optional<std::string> controlText_;
};

}  // namespace incorpora::interchange
