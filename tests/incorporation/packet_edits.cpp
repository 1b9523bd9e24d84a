/*
 * Edits a saved dataset packet in place, so that tests can feed the incorporation run sets that
 * differ from what the generator wrote. Each edit loads the packet, builds a fresh Dataset with
 * the chosen field definitions, fills it row by row from the original, merges the change log and
 * hands it to saveEdited, which writes the packet and deletes the control file beside it. rewrite
 * is the shared loop: for each original row it appends one or more rows to the copy and lets a
 * callback fill each one and decide whether it is posted or cancelled. The public edits differ
 * only in the field list and callback they pass; dropColumn and setVersion do their own loading.
 */
#include "incorporation/packet_edits.h"

#include <algorithm>
#include <vector>

#include "interchange/file_set.h"
#include "platform/dataset/packet.h"

namespace incorpora::testing {

// An edited packet makes a set by hand: the generator's control file, which names the packet as
// it was written, no longer describes the set and goes with the edit.
void saveEdited(const dataset::Dataset& rows, const std::filesystem::path& packet) {
  // The packet is written first and the control file removed afterwards; std::filesystem::remove
  // returns false rather than throwing when the file is already gone.
  dataset::savePacket(rows, packet);
  std::filesystem::remove(packet.parent_path() / interchange::kControlFile);
}

void dropColumn(const std::filesystem::path& packet, const std::string& column) {
  // If no field carries the name `column`, the packet is written back with the same columns, and
  // the control file is still removed.
  dataset::Dataset original = dataset::loadPacket(packet);
  dataset::Dataset copy;
  for (const dataset::FieldDef& field : original.fields())
    if (field.name != column) copy.addField(field);
  for (original.first(); !original.eof(); original.next()) {
    copy.append();
    // The loop runs over the copy's fields, so the dropped column is never read from the original.
    for (const dataset::FieldDef& field : copy.fields())
      copy.setValue(field.name, original.value(field.name));
    copy.post();
  }
  // Same closing order as rewrite: every row posted, change log merged, then the save.
  copy.mergeChangeLog();
  saveEdited(copy, packet);
}

namespace {

// A copy of a packet's rows through `row`, which fills the copy's current row from the original
// and tells whether to keep it; `times` copies of each.
void rewrite(const std::filesystem::path& packet, std::vector<dataset::FieldDef> fields,
             const std::function<bool(const dataset::Dataset&, dataset::Dataset&)>& row,
             int times = 1) {
  dataset::Dataset original = dataset::loadPacket(packet);
  dataset::Dataset copy;
  // `fields` is taken by value, so moving out of it leaves the caller's vector untouched.
  for (dataset::FieldDef& field : fields) copy.addField(std::move(field));
  for (original.first(); !original.eof(); original.next())
    for (int i = 0; i < times; ++i) {
      copy.append();
      if (row(original, copy))
        copy.post();
      else
        copy.cancel();
    }
  copy.mergeChangeLog();
  saveEdited(copy, packet);
}

// Values are looked up by the copy's field names, so every copy field must exist in the original;
// the constant true lets it end a && chain.
bool copyValues(const dataset::Dataset& from, dataset::Dataset& to) {
  for (const dataset::FieldDef& field : to.fields())
    to.setValue(field.name, from.value(field.name));
  return true;
}

}  // namespace

void rewriteColumns(const std::filesystem::path& packet,
                    const std::function<bool(const dataset::FieldDef&)>& which,
                    const std::function<db::Value(const db::Value&)>& change) {
  dataset::Dataset original = dataset::loadPacket(packet);
  std::vector<dataset::FieldDef> fields = original.fields();
  for (dataset::FieldDef& field : fields) {
    // Only text columns are widened; other picked columns keep their declared size and must
    // already hold what `change` returns.
    if (!which(field) || !dataset::isTextType(field.type)) continue;
    for (original.first(); !original.eof(); original.next())
      field.size = std::max<int>(field.size, change(original.value(field.name)).asText().size());
  }
  rewrite(packet, fields, [&](const dataset::Dataset& from, dataset::Dataset& to) {
    for (const dataset::FieldDef& field : to.fields()) {
      const db::Value& v = from.value(field.name);
      // Unpicked columns are copied unchanged.
      to.setValue(field.name, which(field) ? change(v) : v);
    }
    return true;
  });
}

void duplicateRows(const std::filesystem::path& packet) {
  // The packet is loaded once for its field list and again inside rewrite; `times` = 2 places each
  // row right before its identical twin.
  rewrite(packet, dataset::loadPacket(packet).fields(), copyValues, 2);
}

void duplicateEach(const std::filesystem::path& packet,
                   const std::function<bool(const dataset::Dataset&)>& which,
                   const std::function<void(dataset::Dataset&)>& change) {
  rewrite(packet, dataset::loadPacket(packet).fields(),
          [&](const dataset::Dataset& from, dataset::Dataset& to) {
            copyValues(from, to);
            // A row `which` rejects is left for rewrite to post as a plain copy.
            if (!which(from)) return true;
            // The plain copy of an accepted row is posted here, then a second row is appended,
            // filled and changed; rewrite posts that second row when true comes back.
            to.post();
            to.append();
            copyValues(from, to);
            change(to);
            return true;
          });
}

void duplicateFirst(const std::filesystem::path& packet,
                    const std::function<bool(const dataset::Dataset&)>& which) {
  bool done = false;
  duplicateEach(
      packet, [&](const dataset::Dataset& row) { return !done && (done = which(row)); },
      [](dataset::Dataset&) {});
}

void keepRows(const std::filesystem::path& packet,
              const std::function<bool(const dataset::Dataset&)>& keep) {
  rewrite(packet, dataset::loadPacket(packet).fields(),
          [&](const dataset::Dataset& from, dataset::Dataset& to) {
            // When `keep` refuses, copyValues is skipped and rewrite cancels the appended row.
            return keep(from) && copyValues(from, to);
          });
}

void editRows(const std::filesystem::path& packet,
              const std::function<bool(const dataset::Dataset&)>& which,
              const std::function<void(dataset::Dataset&)>& edit) {
  rewrite(packet, dataset::loadPacket(packet).fields(),
          [&](const dataset::Dataset& from, dataset::Dataset& to) {
            copyValues(from, to);
            // `which` sees the original row, while `edit` changes the already copied row.
            if (which(from)) edit(to);
            return true;
          });
}

void setVersion(const std::filesystem::path& packet, const std::string& version) {
  dataset::Dataset record = dataset::loadPacket(packet);
  // Only the first row of the packet is edited; any other rows are written back as loaded.
  record.first();
  record.edit();
  record.setValue("VERSAO", version);
  record.post();
  saveEdited(record, packet);
}

}  // namespace incorpora::testing
