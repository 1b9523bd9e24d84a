#include "generator/file_set_export.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <vector>

#include "generator/written_set.h"
#include "interchange/file_set.h"
#include "interchange/file_set_reader.h"
#include "platform/dataset/packet.h"
#include "platform/dataset/provider.h"
#include "platform/os/paths.h"

namespace incorpora::generator {
namespace {

namespace fs = std::filesystem;

fs::path target(const std::string& folder, const std::string& name) {
  return fs::path(os::nativePath(folder + name));
}

// Each file is written under this suffix and takes its own name only once the whole set is
// written, so that the folder never holds a mix of two sets nor a file cut short.
constexpr const char* kPartial = ".parcial";

std::vector<std::string> everyName() {
  std::vector<std::string> names{interchange::kDecreeFile, interchange::kAccountsFile};
  for (int m = 1; m <= 12; ++m) names.push_back(interchange::journalFile(m));
  for (const char* name :
       {interchange::kSummaryFile, interchange::kAmendmentsFile, interchange::kCarriedOverFile,
        interchange::kVersionFile, interchange::kControlFile})
    names.push_back(name);
  return names;
}

// The files of a set being written: until moved into place they are only temporaries, which go
// when the set is abandoned.
class PendingSet {
 public:
  explicit PendingSet(std::string folder) : folder_(std::move(folder)) {}
  ~PendingSet() {
    for (const std::string& name : names_) {
      std::error_code ignored;
      fs::remove(temporary(name), ignored);
    }
  }
  fs::path add(const std::string& name) {
    names_.push_back(name);
    return temporary(name);
  }
  // The temporaries as a set, read as the city hall reads a folder.
  std::shared_ptr<const interchange::FileSet> read() const {
    return interchange::FileSet::read(folder_, [this](const std::string& name) {
      std::optional<fs::path> found;
      for (const std::string& n : names_)
        if (n == name) found = temporary(name);
      return found;
    });
  }
  void moveIntoPlace() {
    for (const std::string& name : names_) fs::rename(temporary(name), target(folder_, name));
    names_.clear();
  }

 private:
  fs::path temporary(const std::string& name) const { return target(folder_, name + kPartial); }

  std::string folder_;
  std::vector<std::string> names_;
};

// What a run that was killed while writing left behind.
void removeLeftovers(const std::string& folder) {
  for (const std::string& name : everyName()) {
    std::error_code ignored;
    fs::remove(target(folder, name + kPartial), ignored);
  }
}

void exportQuery(db::Connection& db, const std::string& sql, const db::Params& params,
                 const std::filesystem::path& file) {
  dataset::Provider provider(db, sql);
  provider.params = params;
  dataset::Dataset ds;
  ds.setProvider(&provider);
  ds.open();
  dataset::savePacket(ds, file);
}

// The version record is saved with its change log: the row as read (both columns empty) and
// the edit that fills it.
void exportVersion(db::Connection& db, const std::filesystem::path& file,
                   const std::string& version) {
  dataset::Provider provider(db,
                             "SELECT CAST('' AS VARCHAR(100)) AS MODULO, CAST('' AS "
                             "VARCHAR(50)) AS VERSAO FROM CADCLI");
  dataset::Dataset ds;
  ds.setProvider(&provider);
  ds.open();
  ds.first();
  ds.edit();
  ds.setValue("MODULO", interchange::kModuleName);
  ds.setValue("VERSAO", version);
  ds.post();
  dataset::savePacket(ds, file);
}

void writeText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw std::runtime_error("não foi possível gravar o arquivo " + file.string());
}

}  // namespace

void ExportFileSet(db::Connection& db, const EntityFilter& filter, int year, int month,
                   const std::string& folder, const std::string& version) {
  removeLeftovers(folder);
  PendingSet set(folder);
  exportQuery(db, "SELECT * FROM CADDECRETO", {}, set.add(interchange::kDecreeFile));
  exportQuery(db, "SELECT * FROM CONPLA_TCE WHERE  USUARIO='T' ", {},
              set.add(interchange::kAccountsFile));
  for (int m = 1; m <= month; ++m) {
    db::Params params{m};
    filter.bind(params);
    exportQuery(
        db,
        "SELECT * FROM CONDIA_TCE WHERE EXTRACT(MONTH FROM DATAE) = ? " + filter.sql("CONDIA_TCE"),
        params, set.add(interchange::journalFile(m)));
  }
  exportQuery(db, "SELECT * FROM INCORPA", {}, set.add(interchange::kSummaryFile));
  exportQuery(db, "SELECT * FROM INCORPAD", {}, set.add(interchange::kAmendmentsFile));
  exportQuery(db, "SELECT * FROM INCORPAE", {}, set.add(interchange::kCarriedOverFile));
  exportVersion(db, set.add(interchange::kVersionFile), version);
  std::string control = CheckedControlText(db, filter, year, month, *set.read());
  writeText(set.add(interchange::kControlFile), control);
  set.moveIntoPlace();
}

}  // namespace incorpora::generator
