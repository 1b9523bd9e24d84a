/*
 * Resolves the file names of a file set against the folder text from the form, going through the
 * drive map. It also loads a file into a dataset with an optional filter and index. find gives
 * nothing when the folder or the file is missing. load then falls back to the expected path, so
 * the loader is handed the name the folder would hold.
 */
#include "interchange/file_set_folder.h"

#include <cctype>
#include <system_error>

#include "app/drive.h"
#include "platform/dataset/packet.h"
#include "platform/os/paths.h"

namespace incorpora::interchange {
namespace {

// At least three characters are needed, as in "C:\", so a bare "C:" is not treated as a drive
// path.
bool startsWithDriveLetter(const std::string& text) {
  return text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':' &&
         os::isSeparator(text[2]);
}

}  // namespace

FileSetFolder::FileSetFolder(app::Application& app, std::string folderText)
    : app_(app), text_(std::move(folderText)) {}

std::filesystem::path FileSetFolder::wanted(const std::string& name) const {
  return os::nativePath(ResolveDrivePath(app_, text_ + "\\" + name));
}

std::optional<std::filesystem::path> FileSetFolder::find(const std::string& name) const {
  if (text_.empty()) return std::nullopt;
  std::filesystem::path path = wanted(name);
  std::error_code ec;
  // A missing parent folder answers nothing, before any case-insensitive search is run in it.
  if (!std::filesystem::is_directory(path.parent_path(), ec)) return std::nullopt;
  return os::findIgnoringCase(path.parent_path(), path.filename().string());
}

bool FileSetFolder::ready() const {
  // A drive-letter folder is ready by the drive map alone, with no check of the folder itself.
  if (startsWithDriveLetter(text_)) return DriveReady(app_, text_[0]);
  std::error_code ec;
  return !text_.empty() && std::filesystem::is_directory(os::nativePath(text_), ec);
}

void FileSetFolder::load(dataset::Dataset& ds, const std::string& name, const std::string& filter,
                         const std::string& indexField, bool descending) const {
  // Closing first lets the load replace the rows while the dataset keeps its provider and
  // handlers.
  ds.close();
  dataset::loadFromFile(ds, find(name).value_or(wanted(name)));
  filterAndIndex(ds, filter, indexField, descending);
}

void filterAndIndex(dataset::Dataset& ds, const std::string& filter, const std::string& indexField,
                    bool descending) {
  if (!filter.empty()) {
    ds.setFilter(filter);
    ds.setFiltered(true);
  }
  if (!indexField.empty()) {
    dataset::IndexDef index;
    index.name = "INDICE";
    index.fields = indexField;
    index.descending = descending;
    ds.addIndex(index);
    ds.setIndexName("INDICE");
  }
  // first() runs after the index is set, so the cursor starts at the first row in index order.
  ds.first();
}

}  // namespace incorpora::interchange
