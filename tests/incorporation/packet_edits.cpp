#include "incorporation/packet_edits.h"

#include "platform/dataset/packet.h"

namespace incorpora::testing {

void dropColumn(const std::filesystem::path& packet, const std::string& column) {
  dataset::Dataset original = dataset::loadPacket(packet);
  dataset::Dataset copy;
  for (const dataset::FieldDef& field : original.fields())
    if (field.name != column) copy.addField(field);
  for (original.first(); !original.eof(); original.next()) {
    copy.append();
    for (const dataset::FieldDef& field : copy.fields())
      copy.setValue(field.name, original.value(field.name));
    copy.post();
  }
  copy.mergeChangeLog();
  dataset::savePacket(copy, packet);
}

void setVersion(const std::filesystem::path& packet, const std::string& version) {
  dataset::Dataset record = dataset::loadPacket(packet);
  record.first();
  record.edit();
  record.setValue("VERSAO", version);
  record.post();
  dataset::savePacket(record, packet);
}

}  // namespace incorpora::testing
