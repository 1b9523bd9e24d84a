#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/dataset/dataset.h"

namespace incorpora::app {
class Application;
}

namespace incorpora::interchange {

// The folder of a file set as the form holds it: a name is appended after a "\" and found in any
// case, with either separator, through the drive map when the folder starts with a drive letter.
class FileSetFolder {
 public:
  FileSetFolder(app::Application& app, std::string folderText);

  const std::string& text() const { return text_; }
  // Where the file is on this machine; nothing when it is missing.
  std::optional<std::filesystem::path> find(const std::string& name) const;
  bool exists(const std::string& name) const { return find(name).has_value(); }
  // Whether the folder itself answers: a drive letter through the drive map, any other folder
  // as a folder of this machine.
  bool ready() const;

  // Every file of the set is read this way: the dataset keeps its provider and handlers, then
  // gets the filter and an index "INDICE" on one field when they are given.
  void load(dataset::Dataset& ds, const std::string& name, const std::string& filter = {},
            const std::string& indexField = {}, bool descending = false) const;

 private:
  std::filesystem::path wanted(const std::string& name) const;

  app::Application& app_;
  std::string text_;
};

// Sets the filter and an index "INDICE" on one field, when given, and goes to the first row.
void filterAndIndex(dataset::Dataset& ds, const std::string& filter, const std::string& indexField,
                    bool descending);

}  // namespace incorpora::interchange
