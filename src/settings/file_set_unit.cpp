/*
 * Reads the file set's INCORPA.XML packet and keeps only rows with a non-blank unit code. It sorts
 * them by month and then unit code, and returns the first row's unit code and name.
 */
#include "settings/file_set_unit.h"

#include "platform/dataset/packet.h"

namespace incorpora::settings {

std::optional<FileSetUnit> ReadFileSetUnit(const std::filesystem::path& incorpa) {
  dataset::Dataset cdsAux = dataset::loadPacket(incorpa);
  cdsAux.setFilter("CODLO<>'' AND CODLO IS NOT NULL");
  cdsAux.setFiltered(true);
  dataset::IndexDef index;
  index.name = "INDICE";
  index.fields = "MES;CODLO";
  cdsAux.addIndex(index);
  cdsAux.setIndexName("INDICE");
  cdsAux.first();
  // With no row left after the filter, the caller gets nothing rather than an empty unit.
  if (cdsAux.eof()) return std::nullopt;
  return FileSetUnit{cdsAux.value("CODLO").asText(), cdsAux.value("NOMECODLO").asText()};
}

}  // namespace incorpora::settings
