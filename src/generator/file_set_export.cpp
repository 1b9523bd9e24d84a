#include "generator/file_set_export.h"

#include "interchange/file_set.h"
#include "platform/dataset/packet.h"
#include "platform/dataset/provider.h"
#include "platform/os/paths.h"

namespace incorpora::generator {
namespace {

std::filesystem::path target(const std::string& folder, const std::string& name) {
  return std::filesystem::path(os::nativePath(folder + name));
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

}  // namespace

void ExportFileSet(db::Connection& db, const EntityFilter& filter, int month,
                   const std::string& folder, const std::string& version) {
  exportQuery(db, "SELECT * FROM CADDECRETO", {}, target(folder, interchange::kDecreeFile));
  exportQuery(db, "SELECT * FROM CONPLA_TCE WHERE  USUARIO='T' ", {},
              target(folder, interchange::kAccountsFile));
  for (int m = 1; m <= month; ++m) {
    db::Params params{m};
    filter.bind(params);
    exportQuery(
        db,
        "SELECT * FROM CONDIA_TCE WHERE EXTRACT(MONTH FROM DATAE) = ? " + filter.sql("CONDIA_TCE"),
        params, target(folder, interchange::journalFile(m)));
  }
  exportQuery(db, "SELECT * FROM INCORPA", {}, target(folder, interchange::kSummaryFile));
  exportQuery(db, "SELECT * FROM INCORPAD", {}, target(folder, interchange::kAmendmentsFile));
  exportQuery(db, "SELECT * FROM INCORPAE", {}, target(folder, interchange::kCarriedOverFile));
  exportVersion(db, target(folder, interchange::kVersionFile), version);
}

}  // namespace incorpora::generator
